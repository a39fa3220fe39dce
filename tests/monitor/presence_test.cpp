#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

namespace {

struct Mic final : PresenceReader {
    bool in_use = false;
    int reads = 0;
    std::optional<ForegroundContext> active_context() override { return std::nullopt; }
    double idle_seconds() override { return 0; }
    bool microphone_in_use() override {
        ++reads;
        return in_use;
    }
};

struct Call : ::testing::Test {
    ManualClock clock;
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    Mic mic;
    CallStateTracker tracker;
    Call() { call_state::set_in_call(false); }
    ~Call() override { call_state::set_in_call(false); }
    void tick(double advance = 5) {
        clock.advance(advance);
        tracker.update(config, mic);
    }
};

}  // namespace

TEST_F(Call, MicTurnsTheCallOnAndOffAfterTheGrace) {
    mic.in_use = true;
    tick();
    EXPECT_TRUE(call_state::is_in_call());
    EXPECT_DOUBLE_EQ(call_state::since(), now());
    const double began = now();

    mic.in_use = false;
    tick();  // 5 s free
    tick();  // 10 s free
    EXPECT_TRUE(call_state::is_in_call());
    EXPECT_DOUBLE_EQ(call_state::since(), began);
    tick(2);  // 12 s free, but within the 5 s between checks
    EXPECT_TRUE(call_state::is_in_call());
    tick(3);
    EXPECT_FALSE(call_state::is_in_call());
    EXPECT_DOUBLE_EQ(call_state::since(), 0);
}

TEST_F(Call, MicIsReadAtMostEveryFiveSeconds) {
    tick();
    tick(2);
    tick(2);
    EXPECT_EQ(mic.reads, 1);
    tick(1);
    EXPECT_EQ(mic.reads, 2);
}

TEST_F(Call, SwitchingAutoQuietOffEndsTheCallAtOnce) {
    mic.in_use = true;
    tick();
    config.set({"settings", "auto_quiet_in_call"}, false);
    tick(1);
    EXPECT_FALSE(call_state::is_in_call());
    config.set({"settings", "auto_quiet_in_call"}, "yes please");  // unreadable counts as on
    tick();
    EXPECT_TRUE(call_state::is_in_call());
}

TEST(NudgeCooldown, GapAfterAStamp) {
    ManualClock clock;
    ScopedClock scoped(clock);
    nudge_cooldown::reset();
    EXPECT_TRUE(nudge_cooldown::can_fire(45.0));
    EXPECT_DOUBLE_EQ(nudge_cooldown::seconds_since(), 1e9);
    nudge_cooldown::note_fired();
    EXPECT_FALSE(nudge_cooldown::can_fire(45.0));
    EXPECT_TRUE(nudge_cooldown::can_fire(-5.0));
    EXPECT_TRUE(nudge_cooldown::can_fire(json("soon")));
    clock.advance(44.5);
    EXPECT_FALSE(nudge_cooldown::can_fire(json(45)));
    clock.advance(0.5);
    EXPECT_TRUE(nudge_cooldown::can_fire(45.0));
    nudge_cooldown::reset();
}

TEST(OsPresence, ReadsTheForegroundThroughThePlatform) {
    os::fake::ScopedFakePlatform fp;
    auto reader = make_os_presence_reader();
    EXPECT_FALSE(reader->active_context());  // nothing in front

    fp.fake.processes.add(501, "Code.exe");
    os::fake::FakeWindow w;
    w.id = 9;
    w.pid = 501;
    w.title = "main.cpp";
    w.rect = w.monitor;
    fp.fake.presence.set_foreground(w);
    fp.fake.presence.set_idle_ms(4500);
    fp.fake.presence.set_microphone(true);
    const auto c = reader->active_context();
    ASSERT_TRUE(c);
    // The full-screen test is left to the steps that need it.
    EXPECT_EQ(c->to_json(), (json{{"app", "Code.exe"}, {"pid", 501}, {"hwnd", 9}, {"window_title", "main.cpp"},
                                  {"is_fullscreen", false}}));
    EXPECT_FALSE(c->fullscreen_known);
    EXPECT_TRUE(reader->window_fullscreen(9));
    EXPECT_DOUBLE_EQ(reader->idle_seconds(), 4.5);
    EXPECT_TRUE(MonitorThread::is_foreground_fullscreen());
    EXPECT_TRUE(MonitorThread::is_foreground_fullscreen(9));
    EXPECT_TRUE(reader->microphone_in_use());

    w.pid = fp.fake.system.pid;  // the program's own window is never judged
    fp.fake.processes.add(w.pid, "orvane");
    fp.fake.presence.set_foreground(w);
    EXPECT_FALSE(reader->active_context());

    // The window-alive test: a closed window is gone; 0 and every doubt
    // count as still there.
    EXPECT_TRUE(reader->window_alive(9));
    fp.fake.presence.close_window(9);
    EXPECT_FALSE(reader->window_alive(9));
    EXPECT_TRUE(reader->window_alive(0));
    fp.fake.presence.set_failing(true);
    EXPECT_TRUE(reader->window_alive(9));
}
