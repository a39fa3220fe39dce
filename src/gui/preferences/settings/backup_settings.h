// The Settings block of the encrypted backups: the switch, how often, how
// many are kept, the password kept in the OS credential store, the folder,
// and Back up now (on a thread of its own, its result handed back to the
// GUI thread).  The BACKUP & RESTORE section places the block; every
// handler writes through the page's autosave.
//
// Without the AES ZIP facility the block only says so.  GUI thread only,
// except the work Back up now starts.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

class SettingsPage;

inline constexpr char kEncBackupHeading[] = "Scheduled encrypted backups";
inline constexpr char kEncBackupIntro[] =
    "Automatically save a password-protected (AES-256) zip of your personal data (missions, brain dump, reminders, "
    "chat) on a schedule.  The password is kept in Windows Credential Manager, never on disk.  Keep the password "
    "safe: without it the backups can't be opened.";
inline constexpr char kEncBackupNoAes[] =
    "Encryption library not installed.  Install the encryption library and restart Orvane to enable encrypted "
    "backups.";
inline constexpr char kEncBackupEnable[] = "Enable scheduled encrypted backups";
inline constexpr char kBackupPasswordTitle[] = "Backup password";
inline constexpr char kBackupPasswordPrompt[] =
    "Choose a password for your encrypted backups.\nStore it safely: without it the backups can't be opened.";
inline constexpr char kNoPasswordToast[] = "No password set, so backups stay disabled.";
inline constexpr char kPasswordSavedToast[] = "Backup password saved.";
inline constexpr char kPasswordNotSavedToast[] = "Couldn't save the password.";
inline constexpr char kChooseBackupFolderTitle[] = "Choose backup folder";
inline constexpr char kNoAesToast[] = "Encryption library not installed.";
inline constexpr char kSetPasswordFirstToast[] = "Set a backup password first.";
inline constexpr char kCreatingBackupToast[] = "Creating encrypted backup\u2026";
inline constexpr char kBackupCreatedToast[] = "Encrypted backup created \u2713";
inline constexpr char kBackupFailedToast[] = "Backup failed.";
inline constexpr char kBackupNowThread[] = "enc-backup-now";

// "Last backup: never" for 0 or no stamp, "Last backup: Sep 5, 9:07 AM"
// (abbreviated month, day and 12-hour time without leading zeros), or
// "Last backup: —" when the stamp cannot be shown as a date.
QString last_backup_text(double stamp);

// Back up now's work (on its worker): the archive's path, or nothing with
// the cause in `failure`.
using BackupWork = std::function<std::optional<std::string>(std::string* failure)>;
// The program's: the scheduled run over the data root, forced.
BackupWork forced_backup(ConfigManager& config, std::string base_dir);

struct BackupWindow {
    // The data root (config.json and data); empty: the folder of the
    // configuration's file.
    std::string base_dir;
    // Whether the AES ZIP facility is there.
    std::function<bool()> is_available;
    // Back up now's work.
    BackupWork back_up;
    // Starts the work on a worker named `name`.
    std::function<void(const char* name, std::function<void()> work)> spawn;
    // All three always given (the data safety section gives the library's
    // check, forced_backup over its root and the program's held threads).

    template <class Census>
    void describe(Census& c) const {
        c.required("is_available", is_available);
        c.required("back_up", back_up);
        c.required("spawn", spawn);
    }
};

class EncBackupBlock : public QObject {
    Q_OBJECT
public:
    // The password question, the folder picker and the toasts go through
    // `ui`; refuses a window without its check, its work or its spawn.
    EncBackupBlock(SettingsPage& page, controls::UiPorts& ui, BackupWindow window, QObject* parent = nullptr);

    // Builds the block once (the heading, the description and, with the
    // facility, every control) and refreshes its labels.
    QWidget* enc_backup_settings_block(QWidget* parent = nullptr);

    // ----- handlers
    void refresh_enc_backup_status();
    void on_enc_backup_toggled(bool on);
    void on_enc_backup_freq_changed(int index);
    void on_enc_backup_keep_changed(int index);
    void set_enc_backup_password();
    void choose_enc_backup_dir();
    void run_enc_backup_now();

    // Where a backup goes now: the chosen folder, else the default one.
    QString destination() const;
    bool running() const { return running_; }

    struct Controls {
        QPointer<QWidget> block;
        QPointer<QCheckBox> enabled;
        QPointer<QComboBox> frequency, keep;
        QPointer<QLabel> password, folder, last_run, warning;
        QPointer<QPushButton> set_password, choose_folder, back_up_now;
    };
    const Controls& controls() const { return c_; }

signals:
    // Back up now's result reached the GUI thread (tests wait for it).
    void backup_finished(bool ok);

private:
    std::string base_dir() const;
    bool available() const;
    void toast(int kind, const QString& text);

    SettingsPage& page_;
    controls::UiPorts& ui_;
    BackupWindow w_;
    Controls c_;
    bool running_ = false;
};

}  // namespace orvane::gui::settings_page
