// A private home for a test program.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

namespace orvane::test {

// Points HOME and the XDG folders at a fresh temporary folder for the life
// of a test program, so nothing it runs can write to the real home or data
// folders, and cuts it off from the user's session bus (and so the keyring)
// unless ORVANE_SECRET_SERVICE_TEST or ORVANE_NOTICES_TEST asks for the bus
// a keyring or notices test starts itself.  Made first thing in main(); check valid().
class PrivateHome {
public:
    explicit PrivateHome(const char* tag)
        : dir_(QDir::tempPath() + QStringLiteral("/orvane-%1-home-XXXXXX").arg(QLatin1String(tag))) {
        if (!dir_.isValid()) return;
        const QByteArray h = dir_.path().toUtf8();
        ::setenv("HOME", h.constData(), 1);
        ::setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
        ::setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
        if (!std::getenv("ORVANE_SECRET_SERVICE_TEST") && !std::getenv("ORVANE_NOTICES_TEST"))
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    bool valid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace orvane::test
