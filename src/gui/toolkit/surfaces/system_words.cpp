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

QString kept_in_memory_text(CredentialKind kind) {
    const QString store = credential_store_name();
    switch (kind) {
        case CredentialKind::ApiKey:
            return QStringLiteral("Your API key is kept in memory only: %1 could not be used on this computer, so the "
                                  "key is gone when Orvane closes.  After a restart you will need to enter it again "
                                  "in Settings, Account.")
                .arg(store);
        case CredentialKind::SessionToken:
            return QStringLiteral("Your sign-in is kept in memory only: %1 could not be used on this computer, so it "
                                  "is gone when Orvane closes.  After a restart you will need to sign in again.")
                .arg(store);
        case CredentialKind::LocalClientToken:
            return QStringLiteral("The key of an app you connected is kept in memory only: %1 could not be used on "
                                  "this computer, so it is gone when Orvane closes.  After a restart that app needs "
                                  "to be connected again.")
                .arg(store);
    }
    return {};
}

}  // namespace orvane::gui
