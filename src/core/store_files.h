// The data folder and the one way stores keep their files.
//
// Every store keeps its whole content as one JSON document in one file and
// rewrites it whole after each change.  Sensitive stores read with read_text
// (or read_store_file) and write with write_text_atomic, so that encryption
// at rest covers them when the person has switched it on; the other stores
// write plain text through write_file_atomic.
//
// Encrypted form: MAGIC followed by a ZIP archive holding one entry "d" (the
// UTF-8 text, deflated, WinZip AES-256).  The archive password is the data
// key in standard base64 (44 characters).  The data key lives in the OS
// credential store (service "Orvane", user "local_data_key"); it is made on
// the first encrypted write and never replaced: a failed credential read
// never leads to a new key.  Each file is read by its own first bytes, so
// plain and encrypted files sit side by side.
//
// Files that cannot be decrypted (key missing, keyring locked, wrong key)
// are never overwritten.  read_text answers empty text for them, so a store
// starts empty; the store's next save through write_text_atomic first moves
// the old file aside to "<name>.undecryptable" (or ".undecryptable.1", ...,
// never replacing an earlier one) and logs a warning.  Stores need no code
// for this; a store that wants to tell the person at load can ask
// read_store_file, whose state says Undecryptable.
//
// All writes of one path are serialised by one process-wide store-write
// lock per path: write_text_atomic, write_file_atomic and migrate each take
// it, so a migrate read+rewrite of a file is atomic with respect to a store's
// save of the same file.  A store that saves from memory after a migrate
// simply writes its current content in the current form, which is correct.
//
// On POSIX the data root is created 0700 and files are written 0600.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class ConfigManager;

// "ORVANE-ENC1" and one line feed: the first 12 bytes of an encrypted file.
inline constexpr std::string_view MAGIC{"ORVANE-ENC1\n", 12};

inline constexpr const char* kDataKeyService = "Orvane";
inline constexpr const char* kDataKeyUser = "local_data_key";

// ------------------------------------------------------------------ folders

// Creates the folder and any missing parents, each made private to the owner
// (0700 on POSIX); folders that already exist are left as they are.  Answers
// whether the folder exists afterwards.  Never throws.
bool make_private_folder(const std::string& path);

// The platform's per-user data base folder, without the product folder:
// LOCALAPPDATA (else home) on Windows, ~/Library/Application Support on
// macOS, XDG_DATA_HOME (else ~/.local/share) elsewhere.
std::string local_data_base();

// <base>/Vardenne, created (0700) when missing.  The first call of a process
// also runs the one-time copy of data left by old installs.  Both are best
// effort: failures are ignored and the path is still returned.
std::string app_data_root();

// ------------------------------------------------------------ configuration

// Registers the configuration whose settings.encrypt_local_data switches
// encryption at rest (nullptr unregisters).  The manager must outlive every
// store write; the shell registers its main manager once, before any store
// loads.
void configure(ConfigManager* config);

// True only when a manager is registered and settings.encrypt_local_data is
// true; any error reads as false.
bool encryption_enabled();

// True when the AES ZIP writer and an OS credential store are both there.
bool crypto_available();

// True after a write that should have been encrypted went out in plain text
// (no key could be had, or the cipher failed); cleared by the next write
// that was encrypted.  Settings shows it.
bool encryption_not_applied();

// ------------------------------------------------------------------ reading

enum class FileState {
    Missing,        // no such file
    Plain,          // plain UTF-8 text
    Decrypted,      // encrypted, decrypted with the data key
    Undecryptable,  // starts with MAGIC but could not be decrypted
    Unreadable,     // could not be read, or not valid UTF-8
};

struct StoreFile {
    std::string text;  // empty unless state is Plain or Decrypted
    FileState state = FileState::Missing;
    // Why an Unreadable file is: "is a folder", "is not a regular file",
    // "cannot be read (...)", "is larger than N MB", "is not valid UTF-8
    // text".  Never quotes the content.
    std::string problem;
};

// The largest file a store reads; a bigger one is unreadable before a byte
// of it is parsed (a runaway file must not take minutes and gigabytes to
// start).  config.json has its own, smaller cap.
inline constexpr std::uintmax_t kStoreFileCap = 64ull << 20;
inline constexpr std::uintmax_t kConfigFileCap = 16ull << 20;

// Reads a store file, telling what was found.  Only a regular file (or a
// link to one) is read: a folder, a FIFO or a device is Unreadable at once,
// without opening it.  Never throws.
StoreFile read_store_file(const std::string& path, std::uintmax_t max_bytes = kStoreFileCap);

// The same checks for a file that is never encrypted (config.json): its
// bytes as they are when they are valid UTF-8.
StoreFile read_plain_file(const std::string& path, std::uintmax_t max_bytes);

// Whether a file's text is only white space (trim would leave nothing),
// decided on the bytes: a text that starts with anything but ASCII white
// space answers at once, without converting the whole text.
bool is_blank(std::string_view text);

// The store file's text, decrypted when it starts with MAGIC; empty text when
// the file is missing or cannot be read, decrypted or decoded.  Never throws.
std::string read_text(const std::string& path);

// ------------------------------------------------------------------ writing

// A save refused because the file is read-only to its owner (a person made
// it so): the file is kept as it is.
class ReadOnlyFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the text atomically (temporary "<path>.tmp" in the same folder,
// flushed, forced to disk, renamed over the file), encrypted when the switch
// is on and a key can be had, else in plain text.  A path that is a symbolic
// link is written through to the file it points at (the link stays a link).
// The file's mode stays at 0600 or whatever more restrictive mode it had; a
// file without write permission for its owner is not replaced (ReadOnlyFile).  An existing file that
// cannot be decrypted is moved aside first (see above).  Creates the folder
// when missing.  Throws std::system_error / std::runtime_error when the file
// itself cannot be written; the previous file then stays whole.
void write_text_atomic(const std::string& path, std::string_view text);

// The plain writer of the stores that are never encrypted: the same atomic
// write of the bytes as they are.  `force_to_disk` false skips the fsync
// (for the few stores that do without).  `tmp_suffix` names the temporary
// file beside the target.  Throws like write_text_atomic.
void write_file_atomic(const std::string& path, std::string_view bytes, bool force_to_disk = true,
                       std::string_view tmp_suffix = ".tmp");

// For the rest of the process, no write of this file replaces a file that
// was there before the process first wrote it: the write is skipped (logged
// once) and answers as if done.  A file that does not exist yet is still
// made, and may then be written again (the first config.json of a fresh
// folder).  Setting a damaged file aside still moves it, bytes unchanged.
// The self-test calls it before anything loads, so it leaves every store as
// it found it.
void keep_files_as_they_are();

// Rewrites each existing file so that its form matches the current switch.
// Files that are missing, unreadable or undecryptable are left as they are.
// Answers the existing files that do not have the asked form afterwards
// (unreadable, undecryptable, a failed write, or written plain because no
// key could be had); they follow at their store's next save.  Never throws.
std::vector<std::string> migrate(const std::vector<std::string>& paths);

// ---------------------------------------------------------- setting aside

// Moves an unreadable store file aside, never over an earlier copy: the
// first copy is "<path>.bad", later ones "<path>.bad.1", "<path>.bad.2", ...
// in the order they were set aside (a name that something other than a
// file holds, such as a folder, is passed over).  Each store keeps its
// newest five copies and no more than 64 MiB of them; older copies of the
// same store go first, and the two newest always stay, whatever their size.  Logs the file's name
// and the copy's.  Answers the new path, or empty text when the file could
// not be moved at all: the store must then not write over it for the rest
// of the run.  Each store's load decides whether to call it.
std::string set_aside_bad(const std::string& path);

// What keep_copy_of did: `ok` when the file may now be written over (a copy
// was kept, or there was nothing to keep); `copy` names the copy.
struct KeptCopy {
    bool ok = false;
    std::string copy;
};

// Keeps the file as it is now under the next damaged-copy name (named and
// bounded as set_aside_bad does), leaving the file where it is: for a store
// whose load left out values it could not keep, before its first save
// writes over them.  A missing file needs no copy; a run that keeps files
// as they are makes none (its writes are skipped too).  Logs a warning
// naming the file and the copy.  Takes the store-write lock of the path.
KeptCopy keep_copy_of(const std::string& path);

// The damaged copies set_aside_bad keeps of the store at `path`, oldest first.
std::vector<std::string> damaged_copies(const std::string& path);

// Moves the file to the first free name of "<path>.undecryptable",
// "<path>.undecryptable.1", ... and logs a warning.  Answers the new path, or
// empty text when nothing was moved.  Takes the store-write lock of the path.
std::string set_aside_undecryptable(const std::string& path);

namespace store_files_detail {
// The one-time legacy copy into `root` from the first of `candidates` that
// holds a config.json; exposed so tests can give their own folders.
void migrate_legacy(const std::string& root, const std::vector<std::string>& candidates);
}  // namespace store_files_detail

}  // namespace orvane
