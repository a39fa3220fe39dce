#include "gui/toolkit/surfaces/system_words.h"

#include <QRegularExpression>
#include <set>

#include "oslayer/system_names.h"

namespace orvane::gui {

bool windows_system() { return os::on_windows(); }

QString credential_store_name() {
    return windows_system() ? QStringLiteral("Windows Credential Manager") : QStringLiteral("your login keyring");
}

QString in_system_words(QString text) {
    if (windows_system()) return text;
    const QString store = credential_store_name();
    text.replace(QStringLiteral("Windows Credential Manager"), store);
    text.replace(QStringLiteral("Credential Manager"), store);
    text.replace(QStringLiteral("this PC"), QStringLiteral("this computer"));
    text.replace(QStringLiteral("the Claude app for Windows"), QStringLiteral("the Claude desktop app"));
    text.replace(QStringLiteral("Windows calls the default"), QStringLiteral("the system calls the default"));
    text.replace(QStringLiteral("the Windows tray"), QStringLiteral("the system tray"));
    text.replace(QStringLiteral("in File Explorer"), QStringLiteral("in your file manager"));
    return text;
}

QString in_key_words(QString text) {
    if (windows_system()) return text;
    // "Win" as a key of a chord: joined to another key by a plus sign.
    static const QRegularExpression key(QStringLiteral("(?<=\\+)Win\\b|\\bWin(?=\\+)"));
    return text.replace(key, QString::fromStdString(os::modifier_key_name("win")));
}

QString site_blocking_admin_reason() {
    return windows_system()
               ? QStringLiteral("On Windows, blocking a site means editing a protected system file, which needs "
                                "administrator access. App nudges and everything else work fine without it, only "
                                "website blocking needs it.")
               : QStringLiteral("Blocking a site means editing the system's hosts file, which only an administrator "
                                "(root) may change. App nudges and everything else work fine without it, only "
                                "website blocking needs it.");
}

bool mark_kept_in_memory_told(CredentialKind kind) {
    static std::set<CredentialKind> told;
    return told.insert(kind).second;
}

QString keyring_advice(KeyringState answer) {
    const QString store = credential_store_name();
    if (windows_system())
        return QStringLiteral("Windows Credential Manager could not be used on this PC: check that you are signed in "
                              "to your Windows account, then enter it again.");
    switch (answer) {
        case KeyringState::Absent:
            return QStringLiteral("This computer has no keyring running: set up a login keyring (your desktop's "
                                  "password and keys settings) and Orvane can keep it across restarts.");
        case KeyringState::Locked:
            return QStringLiteral("Your login keyring is locked or was closed before it answered: unlock it, then "
                                  "enter it again to keep it.");
        default:
            return QStringLiteral("%1 would not take it: check that it is set up and unlocked, then enter it again.")
                .arg(store.left(1).toUpper() + store.mid(1));
    }
}

QString kept_in_memory_text(CredentialKind kind) {
    const QString advice = keyring_advice(keyring_answer());
    switch (kind) {
        case CredentialKind::ApiKey:
            return QStringLiteral("Your API key is kept in memory only until Orvane closes; after a restart you will "
                                  "need to enter it again in Settings, Account.  %1")
                .arg(advice);
        case CredentialKind::SessionToken:
            return QStringLiteral("Your sign-in is kept in memory only until Orvane closes; after a restart you will "
                                  "need to sign in again.  %1")
                .arg(advice);
        case CredentialKind::LocalClientToken:
            return QStringLiteral("The token of the app you just connected is kept in memory only until Orvane "
                                  "closes; after a restart that app needs to be connected again.  %1")
                .arg(advice);
    }
    return {};
}

QString secret_place_text(SecretPlace place, KeyringState answer, const QString& secret, bool lost_last_run) {
    const QString store = credential_store_name();
    switch (place) {
        case SecretPlace::Waiting: return QString::fromUtf8(kWaitingForKeyring);
        case SecretPlace::Keyring: return QStringLiteral("It is saved in %1.").arg(store);
        case SecretPlace::MemoryOnly:
            return QStringLiteral("It is kept in memory only until Orvane closes.  %1").arg(keyring_advice(answer));
        case SecretPlace::Unreadable:
            return QStringLiteral("%1 did not open, so the %2 saved there cannot be read: unlock it and Orvane reads "
                                  "it again.")
                .arg(store.left(1).toUpper() + store.mid(1), secret);
        case SecretPlace::ConfigFile:
            return QStringLiteral("It is still in config.json, where an earlier version kept it, until %1 can take "
                                  "it.")
                .arg(store);
        case SecretPlace::Nowhere: break;
    }
    QString text;
    if (lost_last_run)
        text = QStringLiteral("The %1 you gave last time could not be kept when Orvane closed, so it must be entered "
                              "again.  ")
                   .arg(secret);
    if (answer == KeyringState::Absent && !windows_system())
        return text + QStringLiteral("This computer has no keyring running, so a new %1 is kept in memory only until "
                                     "Orvane closes: set up a login keyring to keep it.")
                          .arg(secret);
    return text + QStringLiteral("A %1 given here is saved in %2.").arg(secret, store);
}

}  // namespace orvane::gui
