// Encrypted backups: password-protected ZIP archives of the data folder,
// written on a schedule and on demand, kept to a rolling number, and read
// back all or nothing when a restore asks for them.
//
// Every entry is deflated and encrypted with WinZip AES-256; without that
// facility nothing is written at all (there is no plain fallback).  The
// password lives only in the OS credential store ("Vardenne" /
// "backup_password") and never reaches a file or the log.
//
// One process-wide lock serialises every archive write (the schedule, Back
// up now, a forced run): the file name is picked under it, the archive is
// built as "<name>.part" (owner-only) and moved to its name only when it is
// whole, never over a file that is there.  Callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/credentials.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::safety {

inline constexpr char kBackupPasswordUser[] = "backup_password";
inline constexpr char kBackupPasswordLabel[] = "backup password";
inline constexpr char kBackupPrefix[] = "orvane-data-";
inline constexpr char kDefaultBackupFolder[] = "encrypted_backups";
inline constexpr double kDailySeconds = 86400.0;
inline constexpr double kWeeklySeconds = 604800.0;
inline constexpr int kDefaultBackupKeep = 5;
// The start-up's schedule: first run, then every six hours.
inline constexpr int kEncryptedBackupFirstMs = 120000;
inline constexpr int kEncryptedBackupEveryMs = 21600000;
inline constexpr char kEncryptedBackupJob[] = "encrypted-backup";

// The only entries a restore ever takes, matched by base name.
inline constexpr std::array<std::string_view, 22> DATA_STORES{
    "missions.json",           "task_log.json",         "profile.json",          "brain_dump.json",
    "notes.json",              "goals.json",            "reminders.json",        "timers.json",
    "cowork.json",             "rhythm.json",           "mission_templates.json", "focus_profiles.json",
    "learning.json",           "wins.json",             "snippets.json",         "ai_actions.json",
    "proposal_feedback.json",  "plan_proposals.json",   "declared_activity.json", "browser_nudges.json",
    "dictation_dictionary.json", "dictation_history.json"};
inline constexpr std::array<std::string_view, 2> ROOT_STORES{"conversation.json", "stats.json"};

bool is_restorable(std::string_view base_name);
// Where one restorable store lives: a root store beside the data folder,
// every other one inside it.
std::string store_path(std::string_view name, const std::string& data_dir);

// ------------------------------------------------------------- errors

// The archive needs a password and none, or the wrong one, was given.
class BackupPasswordNeeded : public std::runtime_error {
public:
    BackupPasswordNeeded() : std::runtime_error("This backup needs its password.") {}
};
// The backup is recognised but cannot be put back; the message is one plain
// sentence the restore shows as it stands.
class BackupUnreadable : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
// The backup's entries are encrypted and this build has no AES ZIP facility
// to open them (a plain archive reads without it).
class EncryptionUnavailable : public std::runtime_error {
public:
    EncryptionUnavailable()
        : std::runtime_error("The encryption library is not installed, so backups can't be read.") {}
};
// A file or folder the call needs is not there.
class FileNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ------------------------------------------------------------- facility

// True when the AES ZIP facility can be used.
bool is_available();

// The stored password; empty text when there is no credential store, no
// entry or any error.
std::string get_backup_password();
bool has_backup_password();
// Stores the trimmed password (read back to check); an empty one clears
// the entry instead.  False without a credential store or when the write
// fails.  Waits for the store: not on the GUI thread.
bool set_backup_password(std::string_view password);
// The same without waiting (the GUI thread, with the credential service):
// Pending while the keyring has not answered, and `done` says later, on
// the service's thread, whether the store took it.
CredWrite set_backup_password(std::string_view password, CredWritten done);
// False without a credential store; otherwise deletes the entry, ignoring
// errors, and answers true.
bool clear_backup_password();

// "encrypted_backups" in the data root, next to data and not inside it.
std::string default_backup_dir(const std::string& base_dir);

// ------------------------------------------------------------- writing

// "orvane-data-<YYYYmmdd-HHMMSS>.zip" for the local time `epoch`, else
// "-1", "-2"... before ".zip": the first name for which neither the archive
// nor its ".part" is in the folder.
std::string pick_backup_name(const std::string& dest_dir, double epoch);

// Writes one archive of every file under `data_dir` (relative names with
// "/", ".tmp" files and a destination inside the folder left out, stores
// encrypted at rest in decrypted form when this machine still can, files
// that cannot be read left out) and then `extra_files` at the top by base
// name; answers its path.  Throws std::runtime_error without the AES
// facility, std::invalid_argument "A backup password is required." for a
// blank password, FileNotFound "Data directory not found: {data_dir}",
// std::system_error when the destination cannot be made or written, and
// std::runtime_error when the archive cannot be finished (nothing is left
// behind then).
std::string create_encrypted_backup(const std::string& data_dir, const std::string& dest_dir,
                                    const std::string& password, const std::vector<std::string>& extra_files);

// Deletes all but the newest `keep` archives of the folder (by
// modification time; by name where a time cannot be read); a keep that is
// missing, 0 or below keeps everything.  Answers how many went.
int prune_old_backups(const std::string& dest_dir, std::optional<int> keep);

struct BackupInfo {
    std::string path;
    double mtime = 0;  // epoch seconds
    std::uintmax_t size = 0;
};
// The folder's archives, newest first; an unreadable folder gives none.
std::vector<BackupInfo> list_backups(const std::string& dest_dir);

// ------------------------------------------------------------- schedule

// daily 86400 s; weekly, and anything else, 604800 s (lower-cased, trimmed).
double frequency_seconds(std::string_view freq);
// Due when the stamp is missing, 0, negative or not a number, or when
// `now` is at least the frequency's seconds after it.
bool is_due(std::optional<double> last_ts, std::string_view freq, double now);

// The scheduled run, in order: off unless forced; no AES facility; no
// password; not due unless forced; then the archive of `data_dir` (with
// conversation.json and stats.json of `base_dir`) into the chosen folder or
// the default one, the prune to encrypted_backup_keep, and the stamp.
// Answers the archive's path, or nothing when it skipped or failed; never
// throws.  On a failure `failure` (when given) gets the cause in words
// friendly_error knows ("No space left on device", "Permission denied",
// "No such file or directory"), never a password or a store's text.
std::optional<std::string> run_scheduled(ConfigManager& config, const std::string& data_dir,
                                         const std::string& base_dir, bool force = false,
                                         std::string* failure = nullptr);

// ------------------------------------------------------------- reading

// Every restorable store of a backup (this module's archives or a plain
// ZIP of Download my data) by base name, each as its full text, or a
// failure that changes nothing: EncryptionUnavailable for encrypted entries
// without the AES facility (a plain archive needs none), FileNotFound "Backup not found: {zip_path}", BackupUnreadable
// (not a ZIP, two copies of one store, a damaged entry, an entry encrypted
// at rest that this machine cannot open, an entry that is not JSON),
// BackupPasswordNeeded, std::invalid_argument when no store is in it.
std::map<std::string, std::string> read_backup(const std::string& zip_path, const std::string& password);

// Writes every store read_backup gave straight into place (each through a
// sibling ".tmp" replaced over the target); answers the names written.
// For tools that work on a folder no running program uses.
std::vector<std::string> restore_from_backup(const std::string& zip_path, const std::string& data_dir,
                                             const std::string& password);

namespace encrypted_backup_detail {
// Makes is_available answer as given (nothing: the facility itself), so
// tests and screenshots can show a build without it.
void force_available(std::optional<bool> available);
}  // namespace encrypted_backup_detail

}  // namespace orvane::safety
