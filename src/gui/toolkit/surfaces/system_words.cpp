#include "gui/toolkit/surfaces/system_words.h"

#include <QSysInfo>
#include <set>

namespace orvane::gui {

bool windows_system() { return QSysInfo::productType() == QLatin1String("windows"); }

QString credential_store_name() {
    return windows_system() ? QStringLiteral("Windows Credential Manager") : QStringLiteral("your login keyring");
}

QString in_system_words(QString text) {
    if (windows_system()) return text;
    const QString store = credential_store_name();
    text.replace(QStringLiteral("Windows Credential Manager"), store);
    text.replace(QStringLiteral("Credential Manager"), store);
    text.replace(QStringLiteral("this PC"), QStringLiteral("this computer"));
    return text;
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
