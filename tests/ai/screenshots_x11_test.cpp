// The engine's capture on a real X server: a private Xvfb display with
// openbox and a window the test opens; the picture decodes as a JPEG of the
// expected size with the box drawn round that window.  Skipped where Xvfb or
// openbox is missing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QThread>

#include "ai/ai_engine.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"

#ifdef ORVANE_SCREEN_TEST_WINDOW
#include "fakes/x11_session.h"
#endif

namespace {

#ifdef ORVANE_SCREEN_TEST_WINDOW

TEST(EngineScreenshotX11, ARealCaptureOfTheTestsWindow) {
    orvane::test::XSession session;
    if (const std::string why = session.start({.screen = "2048x1152x24", .white_root = true}); !why.empty())
        GTEST_SKIP() << why;
    QProcess helper;
    helper.start(QStringLiteral(ORVANE_SCREEN_TEST_WINDOW),
                 {"Ordinary notes", "300", "200", "800", "500", "20b020"});
    for (int waited = 0; waited < 10000 && !helper.canReadLine(); waited += 50) helper.waitForReadyRead(50);
    const QString ready = QString::fromUtf8(helper.readLine()).trimmed();
    ASSERT_TRUE(ready.startsWith("ready ")) << helper.readAllStandardError().toStdString();
    const std::uint64_t win = ready.mid(6).toULongLong();

    orvane::os::WindowStack* ws = orvane::os::native_platform().window_stack;
    for (int i = 0; i < 100 && ws->foreground() != win; ++i) QThread::msleep(50);
    ASSERT_EQ(ws->foreground(), win);

    orvane::test::TempDir dir;
    orvane::ConfigManager config(dir.file("config.json"));
    orvane::ai::AIEngine engine(config);
    const orvane::ai::Capture shot = engine.take_screenshot(win, true);
    ASSERT_TRUE(shot.image);
    EXPECT_TRUE(shot.highlighted);
    EXPECT_EQ(shot.hidden, 0);
    QImage img;
    ASSERT_TRUE(img.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(*shot.image)), "JPEG"));
    EXPECT_EQ(img.size(), QSize(1024, 576));
    // The window shows green inside its box on the white root.
    const QRgb inside = img.pixel(300, 230);
    EXPECT_GT(qGreen(inside), 140);
    EXPECT_LT(qRed(inside), 80);
    EXPECT_GT(qRed(img.pixel(50, 50)), 200);

    helper.terminate();
    helper.waitForFinished(3000);
    // The stack's connection notices the other DISPLAY and closes while the
    // server is still there.
    session.restore_display();
    ws->foreground();
}

#endif

}  // namespace
