// The launch splash, offscreen: it never holds the start up (its entrance
// plays on the caller's event loop, a click or a key hides it at once, the
// hard cap hides it by itself), the backdrop is
// read before the card shows and a failing read leaves none, and the card
// gives up staying on top once it has painted.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/event_wait.h"
#include "gui/window/splash/zuveve_splash.h"
#include "oslayer/fake/fake_window_order.h"

namespace {

using orvane::gui::splash::ZuveveSplash;
namespace splash = orvane::gui::splash;

QImage no_screen(const QRect&) { return {}; }

void run_events(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) orvane::test::run_events_once();
}

TEST(LaunchSplash, TheEntrancePlaysWhileTheCallerGoesOnAndRestsTheMarkThenTheBootClosesIt) {
    orvane::os::fake::FakeWindowOrder order;
    orvane::os::fake::ScopedWindowOrder installed(&order);
    auto s = ZuveveSplash::create_and_show(qApp, no_screen);
    ASSERT_TRUE(s);
    // Back with the entrance still to play: nothing waited for it.
    EXPECT_TRUE(s->entrance_running());
    EXPECT_LT(s->logo_y(), splash::LOGO_REST_Y);
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->dismissed());
    EXPECT_EQ(s->size(), QSize(480, 300));
    EXPECT_TRUE(s->backdrop().isNull());
    EXPECT_TRUE(s->testAttribute(Qt::WA_ShowWithoutActivating));

    // Centred on the primary screen's free area, 40 px above the middle.
    const QPoint c = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_EQ(s->pos(), QPoint(c.x() - 240, c.y() - 150 - 40));

    // Whoever turns the event loop plays it to its end: the mark at rest.
    const int frames = s->frames_painted();
    ASSERT_TRUE(orvane::test::run_events_until([&] { return !s->entrance_running(); }, 10000));
    EXPECT_EQ(s->logo_y(), splash::LOGO_REST_Y);
    EXPECT_GT(s->frames_painted(), frames);

    // The first frame has painted: the card stops staying on top, once.
    EXPECT_TRUE(s->painted_once());
    EXPECT_EQ(order.dropped(), std::vector<std::uint64_t>{static_cast<std::uint64_t>(s->winId())});

    EXPECT_TRUE(s->close_splash());
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(s->dismissed());
    // A second close and a late dismissal are harmless.
    EXPECT_TRUE(s->close_splash());
    s->dismiss();
    run_events(50);
    EXPECT_EQ(order.dropped().size(), 1u);
}

TEST(LaunchSplash, AClickDuringTheEntranceHidesItAndEndsTheEntrance) {
    auto s = ZuveveSplash::create_and_show(qApp, no_screen);
    ASSERT_TRUE(s);
    run_events(120);
    ASSERT_TRUE(s->entrance_running());
    QTest::mouseClick(s.get(), Qt::LeftButton, {}, QPoint(40, 200));
    EXPECT_TRUE(s->dismissed());
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(s->entrance_running());
    // The boot closing it afterwards changes nothing.
    s->close_splash();
    EXPECT_FALSE(s->isVisible());
}

TEST(LaunchSplash, OnlyALeftClickOrOneOfFourKeysHidesIt) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        bool hides;
    };
    const std::vector<Case> cases = {
        {"left click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(200, 250)); }, true},
        {"left click on the close X", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, ZuveveSplash::close_rect().center()); }, true},
        {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, {}, QPoint(200, 250)); }, false},
        {"middle click", [](QWidget* w) { QTest::mouseClick(w, Qt::MiddleButton, {}, QPoint(200, 250)); }, false},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        {"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, true},
        {"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, true},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); }, true},
        {"a letter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, false},
        {"Tab", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Tab); }, false},
    };
    for (const auto& c : cases) {
        ZuveveSplash s(no_screen);
        s.show();
        run_events(30);
        c.act(&s);
        EXPECT_EQ(s.dismissed(), c.hides) << c.what;
        EXPECT_EQ(s.isVisible(), !c.hides) << c.what;
    }
}

TEST(LaunchSplash, TheCloseXLightsUpUnderThePointerOnly) {
    ZuveveSplash s(no_screen);
    s.show();
    run_events(30);
    QTest::mouseMove(&s, QPoint(100, 100));
    EXPECT_FALSE(s.close_hovered());
    QTest::mouseMove(&s, ZuveveSplash::close_rect().center());
    EXPECT_TRUE(s.close_hovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&s, &leave);
    EXPECT_FALSE(s.close_hovered());
}

TEST(LaunchSplash, EveryShowStartsTheMarkAboveTheCard) {
    ZuveveSplash s(no_screen);
    s.set_logo_y(splash::LOGO_REST_Y);
    s.show();
    EXPECT_EQ(s.logo_y(), splash::LOGO_HIDDEN_Y);
    EXPECT_EQ(s.windowOpacity(), 1.0);
}

TEST(LaunchSplash, TheWordsFadeInOverTheLastFortyPixels) {
    struct Case {
        int logo_y;
        double settled;
    };
    for (const auto& c : std::vector<Case>{{-124, 0}, {38, 0}, {58, 0.5}, {70, 0.8}, {78, 1}, {90, 1}})
        EXPECT_DOUBLE_EQ(splash::settled_for(c.logo_y), c.settled) << c.logo_y;
}

TEST(LaunchSplash, TheBackdropIsTheScreenBehindBlurredAndAFailedReadLeavesNone) {
    // The screen is read for the card's own rectangle, before the card shows.
    QRect asked;
    bool visible_when_read = true;
    ZuveveSplash* self = nullptr;
    const auto half_and_half = [&](const QRect& area) {
        asked = area;
        visible_when_read = self && self->isVisible();
        QImage img(area.size(), QImage::Format_RGB32);
        img.fill(Qt::black);
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() / 2; x < img.width(); ++x) img.setPixel(x, y, qRgb(255, 255, 255));
        return img;
    };
    ZuveveSplash s(half_and_half);
    self = &s;
    s.move(100, 80);
    s.prepare_backdrop();
    EXPECT_EQ(asked, QRect(100, 80, 480, 300));
    EXPECT_FALSE(visible_when_read);
    const QImage& b = s.backdrop();
    ASSERT_EQ(b.size(), QSize(480, 300));
    // The hard edge is softened: grey around the middle ...
    const int mid = qGray(b.pixel(240, 150));
    EXPECT_GT(mid, 60);
    EXPECT_LT(mid, 200);
    // ... while the sides keep their colour right up to the card's edge
    // (the blur does not fade the border into the dark outside).
    EXPECT_GT(qGray(b.pixel(478, 2)), 230);
    EXPECT_LT(qGray(b.pixel(1, 297)), 25);

    const auto throws = [](const QRect&) -> QImage { throw std::runtime_error("no screen access"); };
    for (const splash::ScreenGrab& failing : {splash::ScreenGrab(no_screen), splash::ScreenGrab(throws)}) {
        ZuveveSplash f(failing);
        f.prepare_backdrop();
        EXPECT_TRUE(f.backdrop().isNull());
        f.show();
        run_events(30);
        EXPECT_TRUE(f.isVisible());  // the card shows all the same
    }
}

TEST(LaunchSplash, ASplashHiddenBeforeItsFirstFrameNeverTouchesTheStacking) {
    orvane::os::fake::FakeWindowOrder order;
    orvane::os::fake::ScopedWindowOrder installed(&order);
    ZuveveSplash s(no_screen);
    s.show();
    s.dismiss();
    run_events(60);
    EXPECT_TRUE(order.dropped().empty());
}

TEST(LaunchSplash, TheHardCapHidesItAfterEightSecondsWhileTheStartGoesOn) {
    ZuveveSplash s(no_screen);
    s.show();
    QElapsedTimer t;
    t.start();
    s.start_hard_cap();
    s.start_hard_cap();  // armed once only
    run_events(splash::HARD_CAP_MS - 300);
    EXPECT_TRUE(s.isVisible());
    while (!s.dismissed() && t.elapsed() < splash::HARD_CAP_MS + 3000) orvane::test::run_events_once();
    EXPECT_TRUE(s.dismissed());
    EXPECT_GE(t.elapsed(), splash::HARD_CAP_MS);
    EXPECT_FALSE(s.isVisible());
    // The boot closes it later: nothing happens.
    s.close_splash();
    EXPECT_FALSE(s.isVisible());
}

}  // namespace
