// What one tick asks of the desktop: the full-screen test (several questions
// to the window system) only when a step looks at it.
#include <gtest/gtest.h>

#include "monitor/monitor_fixture.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

TEST(TickCost, FullScreenIsTestedOnlyForTheStepsThatUseIt) {
    os::fake::ScopedFakePlatform os;
    os.fake.processes.add(5151, "vlc");
    os::fake::FakeWindow w;
    w.id = 7;
    w.pid = 5151;
    w.title = "A film";
    w.rect = w.monitor;  // covers its monitor
    os.fake.presence.set_foreground(w);

    test::MonitorRig t;
    t.presence.reset();
    t.open_missions();
    MonitorThread::Options o;
    o.mission_store = t.missions.get();
    o.presence = std::shared_ptr<PresenceReader>(make_os_presence_reader());
    o.enforcer = t.enforcer;
    o.stats_path = t.stats_path();
    t.monitor = std::make_unique<MonitorThread>(t.config, std::move(o));
    std::vector<bool> judged_fullscreen;
    t.monitor->install_steps([&](TickHost&, TickSteps& steps) {
        steps.drift = [&](const json& context, const DailyMission&, double) {
            judged_fullscreen.push_back(context.value("is_fullscreen", false));
        };
    });

    // No mission, no full-screen-only rule: nothing needs it.
    t.tick();
    t.tick();
    EXPECT_EQ(os.fake.presence.fullscreen_tests(), 0);

    // A full-screen-only rule for this program: its exemption needs it.
    t.config.set({"apps", "fullscreen_only"}, json::array({"vlc"}));
    t.tick();
    EXPECT_EQ(os.fake.presence.fullscreen_tests(), 1);
    t.config.set({"apps", "fullscreen_only"}, json::array());

    // A mission: the drift judgement sees the real answer, asked once.
    DailyMission d;
    d.main_goal = "Write the report";
    t.missions->set_mission(d);
    t.tick();
    EXPECT_EQ(os.fake.presence.fullscreen_tests(), 2);
    EXPECT_EQ(judged_fullscreen, std::vector<bool>{true});
    EXPECT_TRUE(t.monitor->last_context().is_fullscreen);
}

}  // namespace
}  // namespace orvane
