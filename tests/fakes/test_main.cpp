// Shared main of every test program.  It points HOME and the XDG folders at a
// fresh temporary folder first, so no test can write to the real home or data
// folders of the machine, and creates the Qt application object that queued
// signals and timers need.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#ifdef ORVANE_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-test-home-XXXXXX"));
    if (!home.isValid()) return 2;
    const QByteArray h = home.path().toUtf8();
    ::setenv("HOME", h.constData(), 1);
    ::setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    // Nor reach the user's keyring through the session bus: only the keyring
    // contract test, which starts its own throw-away bus, keeps one.
    if (!std::getenv("ORVANE_SECRET_SERVICE_TEST")) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Tests never report crashes to a real service.
    ::setenv("ZUVEVE_SENTRY_DSN", "", 1);

    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
