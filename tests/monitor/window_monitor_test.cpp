// The monitor as the main window sees it: the do-nothing answers without a
// monitor, the running monitor's copies, and those copies read on another
// thread while the monitor ticks (a race here is caught under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/settings.h"
#include "monitor/monitor_fixture.h"
#include "monitor/presence.h"
#include "monitor/privacy.h"
#include "monitor/window_monitor.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

namespace {

// Made before the rig and gone after it, so the monitor never outlives it.
struct FakePlatformFirst {
    os::fake::ScopedFakePlatform fp;
};

struct WindowMonitorTest : ::testing::Test, FakePlatformFirst, test::MonitorRig {
    void make() { build(std::make_shared<NullAIEngine>()); }
    void tick(double advance = 10) {
        clock.advance(advance);
        monitor->tick();
    }
};

TEST_F(WindowMonitorTest, WithoutAMonitorEverythingIsQuietButTheNoticeIsReal) {
    const auto none = monitor::window_monitor_of(nullptr);
    EXPECT_EQ(none, monitor::no_window_monitor());
    EXPECT_FALSE(none->paused());
    EXPECT_FALSE(none->last_app());
    EXPECT_TRUE(none->app_timers().empty());
    EXPECT_TRUE(none->stats_range(7).empty());
    EXPECT_EQ(none->idle_seconds(), 0.0);
    EXPECT_TRUE(none->visible_apps().empty());
    EXPECT_FALSE(none->in_call());
    EXPECT_EQ(none->time_blocks_status(), (json{{"active", false}}));
    none->resume();  // does nothing, and says nothing

    EXPECT_EQ(none->fully_local_notice(nullptr), "");
    EXPECT_EQ(none->fully_local_notice(&config), "");
    settings::privacy_mode.set(config, "fully_local");
    EXPECT_EQ(none->fully_local_notice(&config), privacy::FULLY_LOCAL_NOTICE);
}

TEST_F(WindowMonitorTest, TheRunningMonitorsAnswersAreItsOwn) {
    make();
    const auto seen = monitor::window_monitor_of(monitor.get());
    presence->show("Code.exe", "main.cpp");
    tick();
    tick();
    EXPECT_EQ(seen->last_app(), std::optional<std::string>("code.exe"));
    EXPECT_EQ(seen->app_timers(), (std::map<std::string, double>{{"code.exe", 10}}));
    ASSERT_EQ(seen->stats_range(1).size(), 1u);
    EXPECT_EQ(seen->stats_range(1)[0].first, "code.exe");

    seen->pause();
    EXPECT_TRUE(monitor->paused());
    EXPECT_TRUE(seen->paused());
    settings::pause_until.set(config, now() + 600);
    seen->resume();
    EXPECT_FALSE(seen->paused());
    EXPECT_EQ(settings::pause_until.get(config), 0.0);

    // Ending a call hold at once, not at the next microphone check.
    call_state::set_in_call(true);
    EXPECT_TRUE(seen->in_call());
    seen->clear_in_call();
    EXPECT_FALSE(seen->in_call());

    fp.fake.presence.set_idle_ms(90'000);
    EXPECT_DOUBLE_EQ(seen->idle_seconds(), 90.0);
    fp.fake.presence.set_idle_ms(90'000'000);  // beyond a day: a broken reading
    EXPECT_DOUBLE_EQ(seen->idle_seconds(), 0.0);
    EXPECT_EQ(seen->time_blocks_status(), (json{{"active", false}}));
    monitor->start_time_blocks(json::array({{{"label", "Write"}, {"minutes", 25}}}), false);
    EXPECT_EQ(seen->time_blocks_status()["label"], "Write");
}

TEST_F(WindowMonitorTest, CopiesAreSafeToReadWhileTheMonitorTicks) {
    make();
    const auto seen = monitor::window_monitor_of(monitor.get());
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        const char* apps[] = {"code.exe", "chrome.exe", "a-much-longer-process-name-than-fits-inline.exe"};
        for (int i = 0; i < 300; ++i) {
            presence->show(apps[i % 3]);
            monitor->tick();
        }
        done = true;
    });
    std::size_t reads = 0;
    while (!done) {
        if (const auto app = seen->last_app()) reads += app->empty() ? 0 : 1;
        for (const auto& [name, secs] : seen->app_timers()) reads += name.empty() || secs < 0 ? 0 : 1;
    }
    ticker.join();
    EXPECT_EQ(seen->last_app(), std::optional<std::string>("a-much-longer-process-name-than-fits-inline.exe"));
    EXPECT_EQ(seen->app_timers().size(), 3u);
    (void)reads;
}

}  // namespace
