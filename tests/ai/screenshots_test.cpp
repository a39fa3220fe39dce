// The engine's own screenshots on the scriptable screen: which monitor, what
// size, black over private windows, the box round the judged window, the
// one-shot controls, the memories, and two threads capturing at once.
#include "ai/screenshots.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "ai/ai_engine.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"
#include "monitor/screen_capture.h"
#include "oslayer/fake/fake_os.h"

using orvane::ConfigManager;
using orvane::json;
using orvane::ai::AIEngine;
using orvane::ai::Capture;
using orvane::os::MonitorArea;
using orvane::os::ScreenRect;
using orvane::os::fake::FakeScreenGrabber;
using orvane::os::fake::FakeStackWindow;

namespace {

constexpr std::int64_t kEditorPid = 100;
constexpr std::int64_t kBrowserPid = 200;

FakeStackWindow stack_window(std::uint64_t handle, ScreenRect rect, std::string title, std::int64_t pid = kEditorPid) {
    FakeStackWindow w;
    w.handle = handle;
    w.rect = rect;
    w.title = std::move(title);
    w.pid = pid;
    return w;
}

QImage decode(const Capture& c) {
    QImage img;
    if (c.image) img.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(*c.image)), "JPEG");
    return img;
}

bool near(QRgb p, int r, int g, int b, int tolerance = 40) {
    return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
           std::abs(qBlue(p) - b) <= tolerance;
}

struct ShotsTest : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    orvane::os::fake::FakeWindowStack& stack = fp.fake.window_stack;
    FakeScreenGrabber& grabber = fp.fake.screen_grabber;
    orvane::test::TempDir dir;
    orvane::ManualClock clock;
    orvane::ScopedClock scoped{clock};
    ConfigManager config{dir.file("config.json")};
    AIEngine engine{config};

    ShotsTest() {
        stack.set_process(kEditorPid, "editor");
        stack.set_process(kBrowserPid, "browser");
    }
    // One monitor of that size with one ordinary window on it, in front.
    void one_monitor(int w, int h) {
        grabber.set_monitors({{0, 0, w, h}, {0, 0, w, h}});
        stack.set_windows({stack_window(1, {0, 0, w / 2, h / 2}, "Quarterly report")});
        stack.set_foreground(1);
    }
    // Two monitors side by side, 1920 x 1080 each.
    static constexpr MonitorArea kFirst{0, 0, 1920, 1080};
    static constexpr MonitorArea kSecond{1920, 0, 1920, 1080};
    void two_monitors() { grabber.set_monitors({{0, 0, 3840, 1080}, kFirst, kSecond}); }
};

TEST_F(ShotsTest, TheLongerSideIsCutTo1024) {
    struct Case {
        int w, h, out_w, out_h;
    } cases[] = {{2560, 1440, 1024, 576}, {1080, 1920, 576, 1024}, {800, 600, 800, 600}};
    for (const auto& c : cases) {
        one_monitor(c.w, c.h);
        const QImage img = decode(engine.take_screenshot());
        EXPECT_EQ(img.size(), QSize(c.out_w, c.out_h)) << c.w << "x" << c.h;
    }
    // A configured size of 0 counts as the default.
    config.set({"settings", "screenshot_max_dim_px"}, 0);
    one_monitor(2560, 1440);
    EXPECT_EQ(decode(engine.take_screenshot()).size(), QSize(1024, 576));
    config.set({"settings", "screenshot_max_dim_px"}, 640);
    EXPECT_EQ(decode(engine.take_screenshot()).size(), QSize(640, 360));
}

TEST_F(ShotsTest, WhichMonitorIsCaptured) {
    struct Case {
        const char* name;
        json choice;
        ScreenRect judged;   // the judged window's frame
        bool pass_handle;    // else it is only the window in front
        bool one_monitor;
        MonitorArea expected;
    } cases[] = {
        {"2 with one monitor", "2", {0, 0, 800, 600}, true, true, kFirst},
        {"primary", "primary", {2000, 0, 2800, 600}, true, false, kFirst},
        {"2 as a number", 2, {0, 0, 800, 600}, true, false, kSecond},
        {"2 as text", "2", {0, 0, 800, 600}, true, false, kSecond},
        {"out of range", "3", {2000, 0, 2800, 600}, true, false, kFirst},
        {"not a number", "left", {2000, 0, 2800, 600}, true, false, kFirst},
        {"auto, 70 % on the second", "auto", {1632, 100, 2592, 600}, true, false, kSecond},
        {"auto, 30 % on the second", "auto", {1248, 100, 2208, 600}, true, false, kFirst},
        {"auto, maximised on the second, corner on the first", "auto", {1912, -8, 3848, 1048}, true, false, kSecond},
        {"auto, maximised on the first, corner off every monitor", "auto", {-8, -8, 1928, 1048}, true, false, kFirst},
        {"auto follows the window in front", "auto", {2000, 0, 2800, 600}, false, false, kSecond},
        {"auto, window on no monitor", "auto", {5000, 0, 5800, 600}, true, false, kFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.one_monitor) grabber.set_monitors({{0, 0, 1920, 1080}, kFirst});
        else two_monitors();
        config.set({"settings", "screenshot_monitor"}, c.choice);
        stack.set_windows({stack_window(7, c.judged, "Quarterly report")});
        stack.set_foreground(7);
        const Capture shot = engine.take_screenshot(c.pass_handle ? 7 : 0);
        ASSERT_TRUE(shot.image);
        EXPECT_EQ(grabber.last_grab(), c.expected);
    }
}

TEST_F(ShotsTest, APrivateWindowBehindIsBlackAndCounted) {
    grabber.set_monitors({{0, 0, 800, 600}, {0, 0, 800, 600}});
    grabber.set_background(0xFFFFFF);
    grabber.set_paint({{{300, 0, 800, 600}, 0xD02020}, {{0, 0, 400, 600}, 0x2020D0}});
    stack.set_windows({stack_window(1, {0, 0, 400, 600}, "Quarterly report"),
                       stack_window(2, {300, 0, 800, 600}, "My Bank - statements", kBrowserPid)});
    stack.set_foreground(1);
    const Capture shot = engine.take_screenshot(1);
    ASSERT_TRUE(shot.image);
    EXPECT_EQ(shot.hidden, 1);
    EXPECT_FALSE(shot.highlighted);
    const QImage img = decode(shot);
    EXPECT_TRUE(near(img.pixel(600, 300), 0, 0, 0));     // the private window
    EXPECT_TRUE(near(img.pixel(200, 300), 32, 32, 208));  // the judged one keeps its colour
    EXPECT_EQ(engine.hidden_in({*shot.image}), 1);
    EXPECT_EQ(engine.hidden_windows_note({*shot.image}), orvane::screen::HIDDEN_WINDOWS_NOTE);
    EXPECT_EQ(engine.hidden_in({"an image from elsewhere"}), 0);
    EXPECT_EQ(engine.hidden_windows_note({"an image from elsewhere"}), "");

    // Given back as the chat review's approved image: unchanged, no box,
    // still 1 hidden, no grab, not a new recent capture.
    const int grabs = grabber.grabs();
    const Capture again = engine.approved_capture(*shot.image);
    EXPECT_EQ(again.image, shot.image);
    EXPECT_FALSE(again.highlighted);
    EXPECT_EQ(again.hidden, 1);
    EXPECT_EQ(grabber.grabs(), grabs);
    EXPECT_EQ(engine.recent_screens().size(), 1u);
    // The engine keeps nothing of it: the next capture is a new one.
    EXPECT_TRUE(engine.take_screenshot(1).image);
    EXPECT_EQ(grabber.grabs(), grabs + 1);
}

TEST_F(ShotsTest, NoGrabWhenThePictureCannotBeMadeSafely) {
    grabber.set_monitors({{0, 0, 800, 600}, {0, 0, 800, 600}});
    orvane::test::LogCapture log;
    // The judged window itself is private.
    stack.set_windows({stack_window(1, {0, 0, 800, 600}, "My Bank - statements", kBrowserPid)});
    stack.set_foreground(1);
    EXPECT_FALSE(engine.take_screenshot(1, true).image);
    EXPECT_FALSE(engine.take_screenshot(0).image);
    // The user's own list counts too.
    stack.set_windows({stack_window(1, {0, 0, 800, 600}, "Quarterly report")});
    config.set({"settings", "sensitive_app_exclusions"}, json::array({"editor"}));
    EXPECT_FALSE(engine.take_screenshot(1).image);
    config.set({"settings", "sensitive_app_exclusions"}, json::array());
    // The window list cannot be read.
    stack.refuse_list(true);
    EXPECT_FALSE(engine.take_screenshot(1).image);
    EXPECT_EQ(grabber.grabs(), 0);
    stack.refuse_list(false);
    // A failed grab is a warning and no picture.
    grabber.fail_grabs(true);
    EXPECT_FALSE(engine.take_screenshot(1).image);
    EXPECT_EQ(log.warnings("Screenshot capture failed: the screen could not be grabbed"), 1);
    EXPECT_TRUE(engine.recent_screens().empty());
}

// The box on a picture of an 800 x 600 monitor: 3 px of black framing 3 px
// of green, inside the window's frame.
TEST_F(ShotsTest, TheBoxRoundTheJudgedWindow) {
    const MonitorArea monitor{0, 0, 800, 600};
    const QRgb paper = qRgb(200, 200, 200);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb green = qRgb(0, 255, 128);

    auto shown = stack_window(1, {100, 100, 500, 400}, "Quarterly report");
    auto small = stack_window(2, {100, 100, 120, 400}, "Narrow palette");
    auto minimised = stack_window(3, {100, 100, 500, 400}, "Quarterly report");
    minimised.minimised = true;
    auto elsewhere = stack_window(4, {900, 100, 1300, 400}, "On the other monitor");
    stack.set_windows({shown, small, minimised, elsewhere});
    stack.set_foreground(1);

    QImage img(800, 600, QImage::Format_RGB888);
    img.fill(paper);
    ASSERT_TRUE(orvane::ai::highlight_active_window(img, monitor, 1));
    // Left edge at x 100, right edge at x 500, along y 250.
    const QRgb expected_left[] = {black, black, black, green, green, green, paper};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(img.pixel(100 + i, 250), expected_left[i]) << "left +" << i;
        EXPECT_EQ(img.pixel(500 - i, 250), expected_left[i]) << "right -" << i;
        EXPECT_EQ(img.pixel(300, 100 + i), expected_left[i]) << "top +" << i;
        EXPECT_EQ(img.pixel(300, 400 - i), expected_left[i]) << "bottom -" << i;
    }
    EXPECT_EQ(img.pixel(99, 250), paper);
    EXPECT_EQ(img.pixel(501, 250), paper);

    // The window in front when no handle is given.
    QImage front(800, 600, QImage::Format_RGB888);
    front.fill(paper);
    EXPECT_TRUE(orvane::ai::highlight_active_window(front, monitor, 0));
    EXPECT_EQ(front, img);

    // No box: too narrow, minimised, off this monitor, no such window.
    for (std::uint64_t handle : {2u, 3u, 4u, 99u}) {
        QImage plain(800, 600, QImage::Format_RGB888);
        plain.fill(paper);
        EXPECT_FALSE(orvane::ai::highlight_active_window(plain, monitor, handle)) << handle;
        EXPECT_EQ(plain.pixel(100, 250), paper) << handle;
    }

    // Through a capture: the box is drawn after the downscale, in place.
    grabber.set_monitors({{0, 0, 1600, 1200}, {0, 0, 1600, 1200}});
    grabber.set_paint({{{200, 200, 1000, 800}, 0x2020D0}});
    stack.set_windows({stack_window(1, {200, 200, 1000, 800}, "Quarterly report")});
    config.set({"settings", "screenshot_max_dim_px"}, 800);
    const Capture boxed = engine.take_screenshot(1, true);
    EXPECT_TRUE(boxed.highlighted);
    const QImage pic = decode(boxed);
    ASSERT_EQ(pic.size(), QSize(800, 600));
    EXPECT_TRUE(near(pic.pixel(104, 250), 0, 255, 128, 70));
    EXPECT_TRUE(near(pic.pixel(101, 250), 0, 0, 0, 60));
    EXPECT_TRUE(near(pic.pixel(112, 250), 32, 32, 208));
    EXPECT_FALSE(engine.take_screenshot(1, false).highlighted);
    // A private window in front across the box's left edge: blacked out,
    // and the box drawn over the black.
    stack.set_windows({stack_window(5, {0, 400, 600, 700}, "My Bank - statements", kBrowserPid),
                       stack_window(1, {200, 200, 1000, 800}, "Quarterly report")});
    const Capture over = engine.take_screenshot(1, true);
    EXPECT_TRUE(over.highlighted);
    EXPECT_EQ(over.hidden, 1);
    const QImage covered = decode(over);
    EXPECT_TRUE(near(covered.pixel(200, 300), 0, 0, 0));
    EXPECT_TRUE(near(covered.pixel(104, 280), 0, 255, 128, 70));
    stack.set_windows({minimised});
    EXPECT_FALSE(engine.take_screenshot(3, true).highlighted);
}

TEST_F(ShotsTest, TheMemories) {
    one_monitor(800, 600);
    EXPECT_TRUE(engine.take_screenshot().image);

    // The recent ring keeps the three newest, oldest first.
    for (int i = 0; i < 4; ++i) {
        clock.advance(10);
        grabber.set_background(0x101010u * static_cast<unsigned>(i + 1));
        ASSERT_TRUE(engine.take_screenshot().image);
    }
    const auto recent = engine.recent_screens();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_DOUBLE_EQ(recent[0].at, orvane::now() - 20);
    EXPECT_DOUBLE_EQ(recent[2].at, orvane::now());

    // The redaction memory keeps 32 images; the 33rd pushes the first out.
    for (int i = 1; i <= 33; ++i) engine.note_hidden("image " + std::to_string(i), i);
    EXPECT_EQ(engine.hidden_in({"image 1"}), 0);
    EXPECT_EQ(engine.hidden_in({"image 2"}), 2);
    EXPECT_EQ(engine.hidden_in({"image 33", "image 2", "unknown"}), 35);
    engine.note_hidden("clean image", 0);  // nothing hidden: nothing to remember
    EXPECT_EQ(engine.hidden_in({"image 2"}), 2);
}

// Two threads capture at once, both inside the grab together: each gets
// the facts of its own picture, and the engine lock is free meanwhile.
TEST_F(ShotsTest, ConcurrentCapturesKeepTheirOwnFacts) {
    two_monitors();
    stack.set_windows({stack_window(1, {100, 100, 900, 700}, "Quarterly report"),
                       stack_window(2, {2100, 100, 2900, 700}, "Budget sheet"),
                       stack_window(3, {500, 100, 1500, 900}, "My Bank - statements", kBrowserPid)});
    stack.set_foreground(1);

    std::mutex mu;
    std::condition_variable cv;
    int inside = 0;
    bool release = false;
    grabber.on_grab([&](const MonitorArea&) {
        std::unique_lock lock(mu);
        ++inside;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    });
    auto first = std::async(std::launch::async, [&] { return engine.take_screenshot(1, true); });
    auto second = std::async(std::launch::async, [&] { return engine.take_screenshot(2, false); });
    {
        std::unique_lock lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside == 2; }));
    }
    // Both are in the grab; the engine's state is still reachable.
    auto other = std::async(std::launch::async, [&] {
        engine.note_hidden("approved", 2);
        return engine.recent_screens().size();
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), 0u);
    {
        std::lock_guard lock(mu);
        release = true;
    }
    cv.notify_all();
    const Capture a = first.get();
    const Capture b = second.get();
    ASSERT_TRUE(a.image);
    ASSERT_TRUE(b.image);
    EXPECT_TRUE(a.highlighted);
    EXPECT_EQ(a.hidden, 1);
    EXPECT_FALSE(b.highlighted);
    EXPECT_EQ(b.hidden, 0);
    EXPECT_EQ(engine.recent_screens().size(), 2u);
    grabber.on_grab({});
}

TEST(MonitorForRect, LargestOverlapWinsAndTheFirstOnATie) {
    const std::vector<MonitorArea> monitors{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {0, 1080, 1920, 1080}};
    struct Case {
        ScreenRect rect;
        std::optional<MonitorArea> expected;
    } cases[] = {
        {{100, 100, 500, 500}, monitors[0]},
        {{1820, 0, 2020, 100}, monitors[0]},  // a tie: the first listed
        {{1821, 0, 2020, 100}, monitors[1]},
        {{100, 1000, 500, 1300}, monitors[2]},
        {{4000, 0, 4100, 100}, std::nullopt},
        {{500, 500, 500, 900}, std::nullopt},  // no area
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvane::ai::monitor_for_rect(monitors, c.rect), c.expected) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(orvane::ai::monitor_for_rect({{0, 0, 0, 0}, {0, 0, 800, 600}}, {0, 0, 10, 10}),
              (MonitorArea{0, 0, 800, 600}));
}

}  // namespace
