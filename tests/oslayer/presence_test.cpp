#include <gtest/gtest.h>

#include "oslayer/fake/fake_os.h"

namespace os = orvane::os;
using os::ScreenRect;
using os::fake::FakeWindow;

TEST(FullScreenTests, ToleranceAndExactnessDiffer) {
    const ScreenRect mon{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        ScreenRect window;
        bool within_pixel, exact;
    };
    const Case cases[] = {
        {"covers exactly", {0, 0, 1920, 1080}, true, true},
        {"bigger than the monitor", {-8, -8, 1928, 1088}, true, true},
        {"one pixel short at the bottom", {0, 0, 1920, 1079}, true, false},
        {"one pixel in at the left", {1, 0, 1920, 1080}, true, false},
        {"two pixels short", {0, 0, 1918, 1080}, false, false},
        {"maximised above a 40-pixel panel", {0, 0, 1920, 1040}, false, false},
        {"an ordinary window", {100, 100, 900, 700}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::covers_monitor_within_pixel(c.window, mon), c.within_pixel) << c.what;
        EXPECT_EQ(os::covers_monitor_exactly(c.window, mon), c.exact) << c.what;
    }
    // A second monitor to the right: its own rectangle counts.
    const ScreenRect right{1920, 0, 3840, 1080};
    EXPECT_TRUE(os::covers_monitor_exactly({1920, 0, 3840, 1080}, right));
    EXPECT_FALSE(os::covers_monitor_within_pixel({0, 0, 1920, 1080}, right));
}

TEST(PresenceHelpers, IdleAboveADayReadsZero) {
    EXPECT_EQ(os::idle_seconds_from_ms(0), 0.0);
    EXPECT_DOUBLE_EQ(os::idle_seconds_from_ms(1500), 1.5);
    EXPECT_DOUBLE_EQ(os::idle_seconds_from_ms(86'400'000), 86'400.0);
    EXPECT_EQ(os::idle_seconds_from_ms(86'400'001), 0.0);
    EXPECT_EQ(os::idle_seconds_from_ms(UINT64_MAX), 0.0);
}

TEST(PresenceHelpers, NamesAndOwnProcess) {
    EXPECT_EQ(os::executable_base_name("/usr/lib/firefox-esr/firefox-esr"), "firefox-esr");
    EXPECT_EQ(os::executable_base_name("C:\\Program Files\\Code\\Code.exe"), "Code.exe");
    EXPECT_EQ(os::executable_base_name("Code.exe"), "Code.exe");
    EXPECT_TRUE(os::is_own_process(77, "anything", 77));
    EXPECT_TRUE(os::is_own_process(1, "Orvane.EXE", 77));
    EXPECT_TRUE(os::is_own_process(1, "orvane", 77));
    EXPECT_FALSE(os::is_own_process(1, "orvane-helper", 77));
}

TEST(PresenceHelpers, FailuresReachTheHookAtPowersOfTen) {
    static std::vector<std::uint64_t> heard;
    heard.clear();
    os::set_failure_hook([](const std::string& kind, std::uint64_t n) {
        if (kind == "test-kind") heard.push_back(n);
    });
    for (int i = 0; i < 120; ++i) os::note_failure("test-kind");
    os::set_failure_hook(nullptr);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{1, 10, 100}));
    EXPECT_EQ(os::failure_count("test-kind"), 120u);
}

// The fake scripts one answer per tick, the way the monitor reads them.
TEST(FakePresence, ScriptedTicks) {
    os::fake::ScopedFakePlatform fp;
    auto& fake = fp.fake;
    fake.system.pid = 500;
    fake.processes.add(10, "Code.exe");
    fake.processes.add(11, "chrome.exe");
    fake.processes.add(500, "Orvane.exe");
    const FakeWindow code{.id = 1, .pid = 10, .title = "main.cpp"};
    FakeWindow renamed = code;
    renamed.title = "other.cpp";
    const FakeWindow own{.id = 2, .pid = 500, .title = "Orvane"};
    const FakeWindow vanished{.id = 3, .pid = 99, .title = "gone"};
    FakeWindow game{.id = 4, .pid = 11, .title = "video"};
    game.rect = {0, 0, 1920, 1079};  // one pixel short: full screen for the first test only
    fake.presence.script_foreground({code, renamed, std::nullopt, own, vanished, game});

    auto& presence = *os::platform().presence;
    auto r = presence.foreground();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->app, "Code.exe");
    EXPECT_EQ(r->pid, 10);
    EXPECT_EQ(r->hwnd, 1u);
    EXPECT_EQ(r->window_title, "main.cpp");
    EXPECT_FALSE(r->is_fullscreen);
    EXPECT_EQ(presence.foreground()->window_title, "other.cpp");
    EXPECT_FALSE(presence.foreground());  // no foreground window
    EXPECT_FALSE(presence.foreground());  // our own window
    EXPECT_FALSE(presence.foreground());  // its process has gone
    r = presence.foreground();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is_fullscreen);
    EXPECT_TRUE(presence.window_fullscreen(0));
    EXPECT_FALSE(presence.foreground_covers_monitor());
    EXPECT_FALSE(presence.window_fullscreen(1));  // an earlier window, by handle
    EXPECT_EQ(presence.foreground()->app, "chrome.exe");  // the last entry stays
    EXPECT_EQ(fake.presence.foreground_reads(), 7);

    fake.presence.set_failing(true);
    EXPECT_FALSE(presence.foreground());
    EXPECT_FALSE(presence.window_fullscreen(0));
}

TEST(FakePresence, PanelsAndTheDesktopAreNeverFullScreen) {
    os::fake::FakePlatform fake;
    fake.processes.add(20, "explorer.exe");
    FakeWindow desktop{.id = 7, .pid = 20, .title = ""};
    desktop.rect = desktop.monitor;
    desktop.kind = FakeWindow::Kind::Desktop;
    fake.presence.set_foreground(desktop);
    ASSERT_TRUE(fake.presence.foreground());
    EXPECT_FALSE(fake.presence.foreground()->is_fullscreen);
    EXPECT_FALSE(fake.presence.foreground_covers_monitor());
    desktop.kind = FakeWindow::Kind::Panel;
    fake.presence.set_foreground(desktop);
    EXPECT_FALSE(fake.presence.window_fullscreen(0));
    EXPECT_TRUE(fake.presence.foreground_covers_monitor());  // the exact test leaves out only the desktop
}

TEST(FakePresence, IdleAndMicrophonePerRead) {
    os::fake::FakePlatform fake;
    EXPECT_EQ(fake.presence.idle_seconds(), 0.0);
    EXPECT_FALSE(fake.presence.microphone_in_use());
    fake.presence.script_idle_ms({2000, 90'000'000, 500});
    EXPECT_DOUBLE_EQ(fake.presence.idle_seconds(), 2.0);
    EXPECT_EQ(fake.presence.idle_seconds(), 0.0);  // above 24 hours
    EXPECT_DOUBLE_EQ(fake.presence.idle_seconds(), 0.5);
    EXPECT_DOUBLE_EQ(fake.presence.idle_seconds(), 0.5);
    fake.presence.script_microphone({true, false, true});
    EXPECT_TRUE(fake.presence.microphone_in_use());
    EXPECT_FALSE(fake.presence.microphone_in_use());
    EXPECT_TRUE(fake.presence.microphone_in_use());
    EXPECT_EQ(fake.presence.microphone_reads(), 4);
}
