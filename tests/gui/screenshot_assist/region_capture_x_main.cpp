// The region overlay on a private X display with openbox.  "scaled": Qt at
// a scale factor of 1.5, where a logical selection must map to the right
// pixels of the frozen picture, and the selections that cancel.  "two-screens":
// two monitors side by side (RandR monitors on one Xvfb screen: Xvfb's own
// Xinerama heads all sit at 0,0), where only the screen under the pointer
// is covered and captured.  Exits 77 (skipped) where Xvfb or
// openbox is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fakes/event_wait.h"
#include "fakes/private_home.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "two_monitors.h"

namespace orvane::gui::screenshot {
namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) orvane::test::run_events_once();
}

// A window that fills a screen with a pattern (or one colour), so the
// frozen picture has something to tell its parts apart by.
class Backdrop : public QWidget {
public:
    Backdrop(QScreen* screen, QColor colour, bool pattern) : colour_(colour), pattern_(pattern) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        setScreen(screen);
        setGeometry(screen->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colour_);
        if (!pattern_) return;
        for (int x = 0; x < width(); x += 7) p.fillRect(QRect(x, 0, 3, height()), QColor(x % 256, 40, 200));
        for (int y = 0; y < height(); y += 11) p.fillRect(QRect(0, y, width(), 2), QColor(250, y % 256, 10));
    }

private:
    QColor colour_;
    bool pattern_;
};

std::unique_ptr<Backdrop> show_backdrop(QScreen* screen, QColor colour, bool pattern) {
    auto b = std::make_unique<Backdrop>(screen, colour, pattern);
    b->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    settle(300);
    return b;
}

// Drags on a started overlay from `a` to `b` (logical points in it).
void drag(RegionCapture& cap, QPoint a, QPoint b) {
    QTest::mousePress(&cap, Qt::LeftButton, {}, a);
    QTest::mouseMove(&cap, (a + b) / 2);
    QTest::mouseMove(&cap, b);
    QTest::mouseRelease(&cap, Qt::LeftButton, {}, b);
}

TEST(Scaled, ASelectionMapsToTheFrozenPicturesPixels) {
    QScreen* screen = QGuiApplication::primaryScreen();
    auto backdrop = show_backdrop(screen, QColor(20, 20, 20), true);
    QCursor::setPos(screen->geometry().center());
    settle(100);

    RegionCapture cap;
    EXPECT_DOUBLE_EQ(cap.pixel_ratio(), 1.5);
    EXPECT_EQ(cap.screen_geometry(), screen->geometry());
    EXPECT_EQ(cap.frozen().size(), QSize(1280, 800));
    EXPECT_EQ(RegionCapture::picture_rect(QRect(10, 10, 100, 50), 1.5), QRect(15, 15, 150, 75));
    QSignalSpy captured(&cap, &RegionCapture::captured);
    QSignalSpy cancelled(&cap, &RegionCapture::cancelled);
    cap.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cap));
    EXPECT_EQ(cap.geometry(), screen->geometry());
    // From (10, 10) to (109, 59): both corners inside, 100 by 50.
    drag(cap, QPoint(10, 10), QPoint(109, 59));
    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    const QPixmap got = captured.at(0).at(0).value<QPixmap>();
    EXPECT_EQ(got.size(), QSize(150, 75));
    EXPECT_DOUBLE_EQ(got.devicePixelRatio(), 1.5);
    const QImage want = cap.frozen().copy(QRect(15, 15, 150, 75)).toImage();
    EXPECT_EQ(got.toImage().convertToFormat(want.format()), want);
    // The frozen picture is the backdrop's pattern, not a blank screen.
    QSet<QRgb> colours;
    for (int x = 0; x < want.width(); ++x) colours.insert(want.pixel(x, 30));
    EXPECT_GT(colours.size(), 3);
    EXPECT_FALSE(cap.isVisible());
}

TEST(Scaled, AClickATooThinDragAndEscapeCancel) {
    struct Case {
        const char* what;
        QPoint a, b;
    };
    for (const Case& c : {Case{"click", {40, 40}, {40, 40}}, Case{"5 by 100", {40, 40}, {44, 139}},
                          Case{"100 by 7", {40, 40}, {139, 46}}}) {
        RegionCapture cap;
        QSignalSpy captured(&cap, &RegionCapture::captured);
        QSignalSpy cancelled(&cap, &RegionCapture::cancelled);
        cap.start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cap));
        drag(cap, c.a, c.b);
        EXPECT_EQ(cancelled.count(), 1) << c.what;
        EXPECT_EQ(captured.count(), 0) << c.what;
        EXPECT_FALSE(cap.isVisible()) << c.what;
    }
    RegionCapture cap;
    QSignalSpy cancelled(&cap, &RegionCapture::cancelled);
    cap.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cap));
    QTest::keyClick(&cap, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(cap.isVisible());
    // An 8 by 8 box is the smallest taken.
    RegionCapture small;
    QSignalSpy taken(&small, &RegionCapture::captured);
    small.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    drag(small, QPoint(20, 20), QPoint(27, 27));
    EXPECT_EQ(taken.count(), 1);
}

TEST(TwoScreens, OnlyTheScreenUnderThePointerIsCoveredAndCaptured) {
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "Qt sees " << screens.size() << " screen(s)";
    const QColor colours[2] = {QColor(30, 60, 220), QColor(220, 40, 40)};
    auto left = show_backdrop(screens[0], colours[0], false);
    auto right = show_backdrop(screens[1], colours[1], false);
    for (int i : {1, 0}) {
        QScreen* screen = screens[i];
        QCursor::setPos(screen->geometry().center());
        settle(100);
        RegionCapture cap;
        EXPECT_EQ(cap.screen_geometry(), screen->geometry()) << i;
        EXPECT_EQ(cap.frozen().size(), screen->geometry().size()) << i;
        QSignalSpy captured(&cap, &RegionCapture::captured);
        cap.start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cap));
        settle(100);
        EXPECT_EQ(cap.frameGeometry(), screen->geometry()) << i;
        drag(cap, QPoint(20, 20), QPoint(219, 119));
        ASSERT_EQ(captured.count(), 1) << i;
        const QImage got = captured.at(0).at(0).value<QPixmap>().toImage();
        EXPECT_EQ(got.size(), QSize(200, 100)) << i;
        EXPECT_EQ(got.pixelColor(100, 50).rgb(), colours[i].rgb()) << i;
        EXPECT_EQ(got.pixelColor(0, 0).rgb(), colours[i].rgb()) << i;
    }
}

}  // namespace
}  // namespace orvane::gui::screenshot

int main(int argc, char** argv) {
    // openbox's log and the desktop bus the toolkit starts go to a home of
    // the run's own, never the real one.
    orvane::test::PrivateHome home("region-capture");
    if (!home.valid()) {
        std::printf("region capture on X: no private home could be made\n");
        return 1;
    }
    const std::string mode = argc > 1 ? argv[1] : "scaled";
    orvane::test::XSession session;
    orvane::test::XSessionOptions options;
    if (mode == "two-screens") {
        options.screen = "1440x600x24";
    } else {
        options.screen = "1280x800x24";
    }
    const std::string why = session.start(options);
    if (!why.empty()) {
        std::printf("region capture on X skipped: %s\n", why.c_str());
        return 77;
    }
    std::shared_ptr<void> monitors;
    if (mode == "two-screens") {
        monitors = orvane::test::hold_two_monitors({0, 0, 800, 600}, {800, 0, 640, 480});
        if (!monitors) {
            std::printf("region capture on X skipped: the X server keeps no RandR monitors\n");
            return 77;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (mode == "scaled") ::setenv("QT_SCALE_FACTOR", "1.5", 1);
    else ::unsetenv("QT_SCALE_FACTOR");
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(filter, mode == "two-screens" ? "TwoScreens.*" : "Scaled.*");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
