// The application's own exit reasons: the session's end is recorded when the
// session manager asks to commit data, and the about-to-quit fallback never
// replaces a reason recorded before it.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSessionManager>
#include <QTimer>

#include "core/run_marker.h"
#include "exit_hooks.h"
#include "fakes/test_util.h"

namespace orvane::app {
namespace {

std::string recorded_reason(const RunMarker& marker) {
    QFile f(QString::fromStdString(marker.last_exit_path()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("reason")).toString().toStdString();
}

TEST(ExitHooks, TheFirstReasonStaysAndTheSessionEndIsRecorded) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    // The application's own session manager (it is a child of the application).
    auto* session = application->findChild<QSessionManager*>();
    ASSERT_NE(session, nullptr);

    test::TempDir tray_dir, session_dir, plain_dir;
    RunMarker tray, session_end, plain;
    tray.begin_run("1.0", tray_dir.path());
    session_end.begin_run("1.0", session_dir.path());
    plain.begin_run("1.0", plain_dir.path());
    QObject context;
    // The tray's Quit names itself before the application quits.
    tray.record_exit(exit_reason::TRAY_QUIT);
    hook_exit_reasons(*application, tray, &context);
    // The session ends (log off) while these two copies run.
    hook_exit_reasons(*application, session_end, &context);
    emit application->commitDataRequest(*session);
    // A quit that named nothing.
    hook_exit_reasons(*application, plain, &context);

    QTimer::singleShot(0, application, &QCoreApplication::quit);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(recorded_reason(tray), exit_reason::TRAY_QUIT);
    EXPECT_EQ(recorded_reason(session_end), exit_reason::OS_SESSION_END);
    EXPECT_EQ(recorded_reason(plain), exit_reason::SOURCE_NOT_RECORDED);
}

}  // namespace
}  // namespace orvane::app
