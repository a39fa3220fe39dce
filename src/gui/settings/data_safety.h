// The window's side of putting a backup back and of deleting all data.
//
// Restore: the file picker, the question, up to three passwords, the
// staging (which checks the whole backup first), then the restart into a
// new copy with --after-restore; at the next start the report of what
// became of it.  Delete all data: two questions, then every writer that
// can be stopped is stopped, the files and credentials go, the second pass
// is asked for, start at log-on goes off, the hosts lines go, the last box
// says what was done (and what is left, when something is), and the
// program quits.  Every step the window takes goes through a slot of
// DataSafetyWindow, so tests record the order and nothing real is touched.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/shell_services.h"
#include "gui/settings/backup_settings.h"
#include "safety/local_wipe.h"

class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

// ----- the BACKUP & RESTORE section
inline constexpr char kBackupRestoreTitle[] = "BACKUP & RESTORE";
inline constexpr char kDeleteHeading[] = "<br><b>Delete all Orvane data</b>";
inline constexpr char kDeleteIntro[] =
    "Removes your config, mission history, the task log, memory items, conversation history, usage telemetry, "
    "Orvane's weekly backup copies of them, and downloaded local models from this computer.  Every key Orvane keeps "
    "in Windows Credential Manager goes too: your API key, the keys of apps you connected, your backup password and "
    "the key for local encryption, and this PC is signed out.  Encrypted backups you made yourself are kept.  This "
    "CANNOT be undone - export first if you want a backup.";
inline constexpr char kDownloadIntro[] =
    "Download a zip of every piece of data Orvane has stored on this computer: your missions and tasks, the task "
    "log, goals, notes, reminders, brain dump entries, chat history, settings, any plan a connected app sent that is "
    "waiting for your yes, and, if you use the Chrome extension, where your browsing time went.  You are asked first "
    "whether to include the text of what you dictated.  No secrets are included.  Saved to your Downloads folder.";
inline constexpr char kRestoreIntro[] =
    "Put back everything a backup zip holds (encrypted, or one from Download my data): your missions and tasks, the "
    "task log, goals, notes, reminders, timers, wins, brain dump, Companion activity, chat history and the rest.  It "
    "REPLACES that data on this computer.  Orvane closes and opens again to do it, and keeps a copy of what it "
    "replaces first.";
inline constexpr char kExportIntro[] =
    "Export your block lists and schedules to share or back them up. Your API key is never included in exports.";
inline constexpr char kExportConfigButton[] = "Export Config\u2026";
inline constexpr char kImportConfigButton[] = "Import Config\u2026";
inline constexpr char kDownloadButton[] = "Download my data";
inline constexpr char kRestoreButton[] = "Restore from backup\u2026";
inline constexpr char kWipeButton[] = "Delete all Orvane data\u2026";
inline constexpr char kWipeButtonStyle[] =
    "QPushButton { background: #4a1a1a; color: #ffb4b4; border: 1px solid #6a2a2a; border-radius: 6px; "
    "padding: 6px 14px; } QPushButton:hover { background: #5a2020; }";

// ----- restore
inline constexpr char kRestoreTitle[] = "Restore";
inline constexpr char kRestoreNoAesText[] =
    "The encryption library isn't installed, so encrypted backups can't be read.  Install the encryption library "
    "and restart Orvane, then try again.";
inline constexpr char kChooseBackupTitle[] = "Choose a backup to restore";
inline constexpr char kBackupFilter[] = "Backup archives (*.zip)";
inline constexpr char kRestoreConfirmTitle[] = "Put this backup back?";
inline constexpr char RESTORE_CONFIRM_TEXT[] =
    "This puts back everything the backup holds, in place of what is on this computer now: your missions and tasks, "
    "the task log, goals, notes, reminders, timers, wins, brain dump, Companion activity, chat history and the rest.  "
    "Anything the backup does not have stays as it is.\n\nTo do it Orvane closes and opens again, so nothing it is "
    "doing right now can write over it.  Before anything is replaced a copy of it is kept with the weekly backup "
    "copies.  Continue?";
inline constexpr char kRestorePasswordTitle[] = "Backup password";
inline constexpr char kRestorePasswordLabel[] = "This backup is encrypted.  Enter its password:";
inline constexpr int kRestorePasswordTries = 3;
inline constexpr char kWrongPasswordText[] = "Couldn't unlock the backup.  Wrong password.";
inline constexpr char kPuttingBackTitle[] = "Putting your backup back";
inline constexpr char kPuttingBackText[] =
    "%1 file(s) from the backup are ready.  Orvane closes now and opens again in a moment with them in place.";
inline constexpr char kOpenAgainTitle[] = "Open Orvane again to finish";
inline constexpr char kOpenAgainText[] =
    "Orvane couldn't start again by itself.  Open it the way you usually do and your backup goes in before anything "
    "else loads.  Until then nothing has changed.";
inline constexpr char kRestoredTitle[] = "Backup restored";
inline constexpr char kRestoredText[] = "Your backup is back: %1 file(s) put back in place.";
inline constexpr char kRestoredKeptText[] = "  What they replaced is kept in %1, in case you want any of it.";
inline constexpr char kStillWaitingTitle[] = "Your backup is still waiting";
inline constexpr char kStillWaitingText[] =
    "A backup is waiting to go back in, but the copy of Orvane that was closing had not finished yet, so everything "
    "was left as it was.  It goes in the next time Orvane starts.";
inline constexpr char kNotBackTitle[] = "Your backup did not go back in";
inline constexpr char kNotBackText[] =
    "Something went wrong part way through putting your backup back.  The backup's files are kept, and they all go "
    "back the next time Orvane starts.  ";
inline constexpr char kNotBackKeptText[] = "A copy of what was here before is in %1.";
inline constexpr char kNotBackNothingText[] = "Nothing here was replaced.";
inline constexpr char kSetAsideButton[] = "Set the waiting backup aside";
inline constexpr char kSetAsideDone[] = "The waiting backup was set aside in %1.  Nothing else was changed.";
inline constexpr char kSetAsideFailed[] = "The waiting backup couldn't be set aside.  Nothing was changed.";

// The text about deleting, naming where this system keeps the keys.
QString delete_intro_text();

// "Couldn't read that backup (<kind>). Nothing has been changed."
QString unreadable_backup_text(const QString& kind);
// The short name of the kind of the exception being handled ("runtime error").
QString error_kind_name();
// The report's words for a result (title, rich-text body); nothing for no result.
std::optional<std::pair<QString, QString>> restore_report_text(const RestoreResult& result);

// ----- delete all data
inline constexpr char kWipeTitle[] = "Delete all Orvane data?";
inline constexpr char kWipeText[] =
    "This will permanently delete:<br>&nbsp;&nbsp;\u2022 Your config and settings<br>&nbsp;&nbsp;\u2022 Mission "
    "history, the task log, stats, and activity logs<br>&nbsp;&nbsp;\u2022 Conversation and memory<br>&nbsp;&nbsp;"
    "\u2022 Usage diagnostics<br>&nbsp;&nbsp;\u2022 Orvane's weekly backup copies of all of that, and any restore "
    "waiting to go in<br>&nbsp;&nbsp;\u2022 Downloaded local models (several GB)<br>&nbsp;&nbsp;\u2022 Every key "
    "Orvane keeps in Windows Credential Manager: your Anthropic API key, the keys of apps you connected, your backup "
    "password, the key for local encryption, and your sign in, so this PC is signed out<br><br>Encrypted backups you "
    "made yourself are kept, wherever you saved them, though one an older Orvane made while local encryption was on "
    "can't be opened once that key is gone.  Apps you connected keep their own copy of their key, and it stops "
    "working.<br><br><b>This cannot be undone.</b>  Orvane exits when done.<br><br>Continue?";
inline constexpr char kWipeAgainTitle[] = "Really delete everything?";
inline constexpr char kWipeAgainText[] = "Last chance.  Click OK to wipe all Orvane data and exit.";
inline constexpr char kWipedTitle[] = "Orvane wiped";
inline constexpr char kWipedText[] =
    "All Orvane data has been deleted, with every key Orvane kept in Credential Manager, and this PC is signed out.  "
    "The app will now close.";
inline constexpr char kWipedPartlyText[] = "Orvane deleted what it could, but some of it is still on this computer:";
inline constexpr char kWipedFilesLeft[] = "%1 of its files or folders, which could not be deleted (the log names them)";
inline constexpr char kWipedKeysLeft[] = "%1 of its keys in Credential Manager, which could not be removed";
inline constexpr char kWipedHostsLeft[] =
    "Any lines Orvane added to the hosts file: removing them needs administrator rights";
inline constexpr char kWipedClosing[] = "The app will now close.";

// What the last box says: the full text when nothing is left, else the list
// of what remains.
QString wipe_done_text(const safety::local_wipe::Remaining& left, bool hosts_lines_kept);

struct DataSafetyWindow {
    ConfigManager* config = nullptr;
    // What the boxes show over.
    std::function<QWidget*()> window;
    // The data root (config.json and data); empty: the folder of the
    // configuration's file.
    std::string base_dir;

    // ----- restore
    // The file picker (title, start folder, filter); empty text for a
    // cancel.  Empty: the standard file dialog.
    std::function<QString(QWidget* parent, const QString& title, const QString& start, const QString& filter)>
        pick_file;
    // The password box (title, label): the text typed, or nothing for a
    // cancel.  Empty: the program's modal with the input masked.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& label)> ask_password;
    // Empty: restore_staging::stage over the data root.
    std::function<std::vector<std::string>(const std::string& zip, const std::string& password)> stage;
    // Empty: restore_staging::relaunch.
    std::function<bool()> relaunch;
    // Empty: restore_staging::set_aside over the data root.
    std::function<std::optional<std::string>()> set_aside;

    // ----- the steps of leaving and wiping (each empty: nothing, except
    // where a default is named)
    // Stops the activity monitor, saving its statistics or not.
    std::function<void(bool save)> stop_monitor;
    std::function<void()> shutdown_sync;
    // Switches agent access off for the rest of the run and stops its
    // server (nothing when the window has no agent access).
    std::function<void()> stop_agent_access;
    // Empty: the configuration manager's stop_saving.
    std::function<void()> stop_config_saves;
    // Empty: encryption at rest unregistered (configure(nullptr)).
    std::function<void()> encryption_off;
    // Empty: the configuration's set_api_key with empty text.
    std::function<void()> clear_api_key;
    // The downloaded local models' folder.  Empty: the AI area's models_root.
    std::function<std::string()> models_root;
    // The first pass.  Empty: local_wipe::wipe with the OS credential store.
    std::function<safety::local_wipe::WipeResult(const std::string& root, const json& config_data,
                                                 const std::string& models_root)>
        wipe;
    // What the pass left.  Empty: local_wipe::remaining.
    std::function<safety::local_wipe::Remaining(const std::string& root, const json& config_data,
                                                const std::string& models_root)>
        remaining;
    // Empty: local_wipe::request_final_pass.
    std::function<void(const std::string& root, const json& config_data, const std::string& models_root)>
        request_final_pass;
    // Empty: the autostart module's set_enabled(false).
    std::function<bool()> logon_entry_off;
    // (ok, lines removed).  Empty: the enforcer's remove_all_zuveve_entries.
    std::function<std::pair<bool, int>()> remove_hosts_entries;
    // Empty: the run marker's record_exit.
    std::function<void(const char* reason)> record_exit;
    // Empty: the application's quit.
    std::function<void()> quit;

    // Download my data (the section's button); empty: the button is left out.
    std::function<void()> export_data_now;
    // Export Config… and Import Config…; each button is disabled while its
    // handler is empty.
    std::function<void()> export_config;
    std::function<void()> import_config;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("window", window);
        c.optional("pick_file", pick_file, "empty: the standard file dialog (tests answer it)");
        c.optional("ask_password", ask_password, "empty: the program's masked prompt (tests answer it)");
        c.optional("stage", stage, "empty: the restore staging over the data root");
        c.optional("relaunch", relaunch, "empty: the restore staging's relaunch");
        c.optional("set_aside", set_aside, "empty: the restore staging's set-aside");
        c.required("stop_monitor", stop_monitor);
        c.required("shutdown_sync", shutdown_sync);
        c.required("stop_agent_access", stop_agent_access);
        c.optional("stop_config_saves", stop_config_saves, "empty: the configuration's own stop_saving");
        c.optional("encryption_off", encryption_off, "empty: encryption at rest unregistered");
        c.optional("clear_api_key", clear_api_key, "empty: the configuration's set_api_key with empty text");
        c.optional("models_root", models_root, "empty: the AI area's models folder");
        c.optional("wipe", wipe, "empty: the local wipe with the OS credential store");
        c.optional("remaining", remaining, "empty: the local wipe's own count of what is left");
        c.optional("request_final_pass", request_final_pass, "empty: the local wipe's final-pass request");
        c.optional("logon_entry_off", logon_entry_off, "empty: the autostart module's set_enabled(false)");
        c.optional("remove_hosts_entries", remove_hosts_entries, "empty: the enforcer's hosts-file clean-up");
        c.optional("record_exit", record_exit, "empty: the run marker's record_exit");
        c.optional("quit", quit, "empty: the application's quit");
        c.required("export_data_now", export_data_now);
        c.required("export_config", export_config);
        c.required("import_config", import_config);
    }
};

class DataSafety : public QObject {
    Q_OBJECT
public:
    explicit DataSafety(DataSafetyWindow window, QObject* parent = nullptr);

    // The "Restore from backup…" button.
    void restore_from_backup();
    // Says the backup is ready, starts the new copy, records why and quits;
    // whether a new copy started.
    bool finish_restore_by_restarting(int count);
    // The report at start for a staged restore's result (nothing for none).
    void report_restore_at_start(const std::optional<RestoreResult>& result);

    // The "Delete all Orvane data…" button: two questions, then the wipe.
    void wipe_all_data();
    // The wipe itself, without a question (the account deletion asks its own).
    void perform_wipe();

    // Files the BACKUP & RESTORE section's builder into the page's table.
    void install(SettingsServices& services);
    surfaces::CollapsibleSection* make_backup_restore_section(SettingsPage& page, QWidget* parent);

    DataSafetyWindow& window() { return w_; }

    struct Controls {
        QPointer<QPushButton> export_config, import_config, download, restore, wipe;
        QPointer<EncBackupBlock> backups;
    };
    const Controls& controls() const { return c_; }

private:
    std::string base_dir() const;
    QWidget* parent_widget() const;
    std::optional<QString> ask_password(QWidget* parent);

    DataSafetyWindow w_;
    Controls c_;
};

}  // namespace orvane::gui::settings_page
