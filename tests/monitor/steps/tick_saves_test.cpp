#include <gtest/gtest.h>

#include "core/clock.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"

using namespace orvane;

namespace {

struct TickSaves : ::testing::Test, test::MonitorRig {};

}  // namespace

// The drift step counts minutes and logs a line on every tick; with the
// program's own steps, missions.json is written for them at most once a
// minute, and stopping writes what is still waiting.
TEST_F(TickSaves, TickBookkeepingIsWrittenAtMostOnceAMinute) {
    open_missions();
    build(std::make_shared<NullAIEngine>());
    monitor_steps::install_program_steps(*monitor);
    monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
    DailyMission day;
    day.main_goal = "Ship the report";
    missions->set_mission(day);
    missions->flush();
    const auto before = missions->writer().writes();
    const std::size_t lines_before = missions->today_events(1000).size();

    presence->show("Code.exe");
    double sleep_started = monotonic_now();
    for (int i = 0; i < 60; ++i) {  // ten minutes at the default interval
        clock.advance(10);
        monitor->run_iteration(sleep_started);
        sleep_started = monotonic_now();
        missions->writer().wait_idle();
    }
    EXPECT_GE(missions->today_events(1000).size(), lines_before + 55);
    // A write falls due a minute after the first change that follows the
    // previous one: one every 70 s at this interval.
    const auto writes = missions->writer().writes() - before;
    EXPECT_GE(writes, 8u);
    EXPECT_LE(writes, 10u);

    tick();
    monitor->stop(true);
    const json file = json::parse(test::read_bytes(dir.file("missions.json")).toStdString());
    EXPECT_EQ(file["activity"][today_str()].size(), missions->today_events(1000).size());
}
