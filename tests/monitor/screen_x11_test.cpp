// The screenshot pipeline on a real X server: a private Xvfb display with the
// openbox window manager, a window whose title marks it private beside an
// ordinary one, and the JPEG checked for black exactly over the private one.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "monitor/screen_capture.h"

#ifdef ORVANE_SCREEN_TEST_WINDOW
#include "fakes/x11_session.h"
#endif

namespace orvane::screen {
namespace {

#ifdef ORVANE_SCREEN_TEST_WINDOW

// A child process ended when this goes away.
struct Child {
    QProcess p;
    ~Child() {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(3000)) {
                p.kill();
                p.waitForFinished(3000);
            }
        }
    }
    QString line(int timeout_ms) {
        for (int waited = 0; waited < timeout_ms && !p.canReadLine(); waited += 50) p.waitForReadyRead(50);
        return p.canReadLine() ? QString::fromUtf8(p.readLine()).trimmed() : QString();
    }
};

class ScreenX11 : public ::testing::Test {
protected:
    test::XSession session;
    std::vector<std::unique_ptr<Child>> windows;

    void TearDown() override {
        windows.clear();
        // The stack's connection notices the other DISPLAY and closes while
        // the server is still there.
        session.restore_display();
        if (!session.display().empty()) os::native_platform().window_stack->foreground();
    }

    // Empty when the display is up, otherwise why not.
    std::string start() { return session.start({.screen = "2048x1152x24", .white_root = true}); }

    std::uint64_t open_window(const QString& title, int x, int y, int w, int h, const QString& rgb) {
        auto c = std::make_unique<Child>();
        c->p.start(QStringLiteral(ORVANE_SCREEN_TEST_WINDOW),
                   {title, QString::number(x), QString::number(y), QString::number(w), QString::number(h), rgb});
        const QString ready = c->line(10000);
        windows.push_back(std::move(c));
        if (!ready.startsWith("ready ")) {
            ADD_FAILURE() << "window helper: state " << windows.back()->p.state() << " exit "
                          << windows.back()->p.exitCode() << " "
                          << windows.back()->p.readAllStandardError().toStdString();
            return 0;
        }
        return ready.mid(6).toULongLong();
    }
};

bool x11_dark(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

TEST_F(ScreenX11, PrivateWindowIsBlackInTheScreenshot) {
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;
    const std::uint64_t priv = open_window("Private Banking", 200, 200, 600, 400, "d02020");
    const std::uint64_t plain = open_window("Ordinary notes", 1100, 300, 600, 400, "20b020");
    ASSERT_NE(priv, 0u);
    ASSERT_NE(plain, 0u);

    os::WindowStack* ws = os::native_platform().window_stack;
    // Wait until the window manager lists both, framed, the newer one in front.
    std::vector<std::uint64_t> stack;
    std::optional<os::ScreenRect> priv_rect;
    for (int i = 0; i < 100; ++i) {
        stack = ws->top_level().value_or(std::vector<std::uint64_t>{});
        priv_rect = ws->rect(priv);
        if (stack.size() >= 2 && ws->foreground() == plain && priv_rect && priv_rect->right - priv_rect->left > 600)
            break;
        QThread::msleep(50);
    }
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[0], plain);  // front first
    EXPECT_EQ(ws->title(priv), "Private Banking");
    EXPECT_EQ(ws->pid(priv), windows[0]->p.processId());
    EXPECT_EQ(ws->is_visible(priv), true);
    EXPECT_EQ(ws->is_minimised(priv), false);
    EXPECT_EQ(ws->opacity(priv), os::WindowOpacity::Opaque);
    ASSERT_TRUE(priv_rect);
    // The frame drawn by the window manager is part of the window.
    EXPECT_GT(priv_rect->bottom - priv_rect->top, 400);

    const auto mons = os::native_platform().screen_grabber->monitors();
    ASSERT_GE(mons.size(), 1u);
    EXPECT_EQ(mons[0], (os::MonitorArea{0, 0, 2048, 1152}));

    const auto judge = [](const std::string&, const std::string& title) {
        return title.find("Private") != std::string::npos;
    };
    const Screenshot shot = take_screenshot_counted(nullptr, judge);
    ASSERT_TRUE(shot.jpeg_base64);
    EXPECT_EQ(shot.hidden, 1);
    QImage img;
    ASSERT_TRUE(img.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(*shot.jpeg_base64)), "JPEG"));
    ASSERT_EQ(img.size(), QSize(1024, 576));

    // 2048 -> 1024: the private frame maps to half its screen coordinates.
    const auto box = to_image_box(*priv_rect, mons.size() > 1 ? mons[1] : mons[0], 1024, 576, true);
    ASSERT_TRUE(box);
    int inside = 0, inside_dark = 0;
    for (int y = box->y0 + 2; y < box->y1 - 2; y += 3)
        for (int x = box->x0 + 2; x < box->x1 - 2; x += 3) {
            ++inside;
            inside_dark += x11_dark(img.pixel(x, y));
        }
    EXPECT_EQ(inside_dark, inside);
    // Around it: the white root window, never black.
    for (int x = box->x0 - 4; x < box->x1 + 4; x += 3) {
        EXPECT_FALSE(x11_dark(img.pixel(x, box->y0 - 4))) << x;
        EXPECT_FALSE(x11_dark(img.pixel(x, box->y1 + 3))) << x;
    }
    for (int y = box->y0; y < box->y1; y += 3) {
        EXPECT_FALSE(x11_dark(img.pixel(box->x0 - 4, y))) << y;
        EXPECT_FALSE(x11_dark(img.pixel(box->x1 + 3, y))) << y;
    }
    // The ordinary window keeps its colour.
    const QRgb green = img.pixel(700, 250);
    EXPECT_GT(qGreen(green), 140);
    EXPECT_LT(qRed(green), 80);

    // Minimised, the private window no longer shows and nothing is hidden.
    QProcess xdotool;
    if (!QStandardPaths::findExecutable("xdotool").isEmpty()) {
        xdotool.start("xdotool", {"windowminimize", QString::number(priv)});
        xdotool.waitForFinished(5000);
        for (int i = 0; i < 100 && ws->is_minimised(priv) != true; ++i) QThread::msleep(50);
        EXPECT_EQ(ws->is_minimised(priv), true);
        EXPECT_EQ(take_screenshot_counted(nullptr, judge).hidden, 0);
    }
}


// X11 cannot keep a window out of other programs' captures, but a window
// flagged as kept out is black in this program's own grab, and shows again
// once the flag is cleared.
TEST_F(ScreenX11, WindowKeptOutOfCapturesIsBlackInOurOwnGrab) {
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;
    const std::uint64_t kept = open_window("Companion", 300, 300, 400, 300, "2020d0");
    ASSERT_NE(kept, 0u);
    os::WindowStack* ws = os::native_platform().window_stack;
    std::optional<os::ScreenRect> r;
    for (int i = 0; i < 100; ++i) {
        r = ws->rect(kept);
        if (ws->foreground() == kept && r && r->right - r->left > 400) break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(r);
    os::CaptureProtection* cp = os::native_platform().capture_protection;
    os::ScreenGrabber* grabber = os::native_platform().screen_grabber;
    EXPECT_FALSE(cp->is_supported());
    const os::MonitorArea whole{0, 0, 2048, 1152};
    const auto blue_at = [&](int x, int y) {
        const auto img = grabber->grab(whole);
        EXPECT_TRUE(img);
        if (!img) return -1;
        return int(img->bgra[(static_cast<std::size_t>(y) * 2048 + static_cast<std::size_t>(x)) * 4]);
    };
    const int cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
    EXPECT_GT(blue_at(cx, cy), 150);

    EXPECT_FALSE(cp->set_window_capture_protection(kept, true));  // unsupported, yet remembered
    EXPECT_EQ(blue_at(cx, cy), 0);
    EXPECT_EQ(blue_at(r->left + 2, r->top + 2), 0);  // the frame too
    EXPECT_GT(blue_at(r->right + 5, cy), 150);        // the white root beside it

    cp->set_window_capture_protection(kept, false);
    EXPECT_GT(blue_at(cx, cy), 150);
}

#endif

}  // namespace
}  // namespace orvane::screen
