// The window's side of putting a backup back and of deleting all data.
//
// Restore: the file picker, the question, up to three passwords, the
// staging (which checks the whole backup first), then the restart into a
// new copy with --after-restore; at the next start the report of what
// became of it.  Delete all data: two questions, then every writer that
// can be stopped is stopped, the files and credentials go, the second pass
// is asked for, start at log-on goes off, the hosts lines go, the last box
// says what was done (and what is left, when something is), and the
// program quits.  The boxes, the picker and every step that touches the
// machine go through the UI ports, so tests record the order and nothing
// real is touched.  GUI thread only.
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
#include "gui/preferences/settings/backup_settings.h"
#include "safety/local_wipe.h"

class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::controls {
class UiPorts;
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

// What the window does for the section and for the way out: what the boxes
// show over, stopping its writers, and the section's three buttons.
class DataSafetyWindow {
public:
    virtual ~DataSafetyWindow() = default;
    virtual QWidget* over() = 0;
    // Stops the activity monitor, saving its statistics or not.
    virtual void stop_monitor(bool save) = 0;
    virtual void shutdown_sync() = 0;
    // Download my data, Export Config… and Import Config….
    virtual void export_data_now() = 0;
    virtual void export_config() = 0;
    virtual void import_config() = 0;
};

// Where the wipe and the restore work.
struct DataSafetyPlaces {
    std::string root;         // the data root (config.json and data)
    std::string models_root;  // the downloaded local models' folder
};

// What a window may lack.
struct DataSafetyOptional {
    // Switches agent access off for the rest of the run and stops its
    // server.  Empty: a window without agent access skips the wipe's step.
    std::function<void()> stop_agent_access;

    template <class Census>
    void describe(Census& c) const {
        c.may_lack("stop_agent_access", stop_agent_access, "a window without agent access: the wipe skips the step");
    }
};

class DataSafety : public QObject {
    Q_OBJECT
public:
    DataSafety(ConfigManager& config, DataSafetyWindow& window, controls::UiPorts& ui, DataSafetyPlaces places,
               DataSafetyOptional optional = {}, QObject* parent = nullptr);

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

    const DataSafetyOptional& optional() const { return optional_; }

    struct Controls {
        QPointer<QPushButton> export_config, import_config, download, restore, wipe;
        QPointer<EncBackupBlock> backups;
    };
    const Controls& controls() const { return c_; }

private:
    ConfigManager& config_;
    DataSafetyWindow& window_;
    controls::UiPorts& ui_;
    const DataSafetyPlaces places_;
    DataSafetyOptional optional_;
    Controls c_;
};

}  // namespace orvane::gui::settings_page
