#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/config_manager.h"
#include "core/settings.h"
#include "monitor/day_state.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"

using namespace orvane;

namespace {

// The monitor with its own steps on the rig's clock (Monday 2 March 2026,
// 10:00:00), the notices it sends, and its journal.
struct Day : ::testing::Test, test::MonitorRig {
    std::unique_ptr<QSignalSpy> resumed, finished, plan_done, notes;
    int drift_runs = 0;

    void make(bool with_mission = false) {
        if (with_mission) {
            open_missions();
            DailyMission d;
            d.main_goal = "Ship the report";
            missions->set_mission(d);
        }
        build(std::make_shared<NullAIEngine>());
        monitor->install_steps([this](TickHost&, TickSteps& s) {
            s.reconcile_sites = nullptr;
            s.drift = [this](const json&, const DailyMission&, double) { ++drift_runs; };
        });
        resumed = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::away_resumed);
        finished = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::wind_down_finished);
        plan_done = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::time_blocks_finished);
        notes = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::triggered_nudge_fired);
        presence->show("code.exe", "main.cpp");
    }
    void ticks(int n, double every = 10) {
        for (int i = 0; i < n; ++i) tick(every);
    }
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (const auto& a : *notes) out.push_back(a.at(0).toString().toStdString());
        return out;
    }
    bool journaled(const std::string& part) const {
        for (const auto& line : monitor->context_thread(24 * 60, 1000))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

// Away from 10:00:00 holds until 10:05:00 whatever the input; the first tick
// after it with fresh input ends it with about 5 minutes away.
TEST_F(Day, AwayHoldsThroughItsBufferAndEndsAtFreshInput) {
    make();
    presence->set_idle(0);
    EXPECT_EQ(monitor->start_away(), now() + 300);
    EXPECT_TRUE(settings::away_active.get(config));
    EXPECT_TRUE(journaled("user stepped away (Orvane fully paused)"));
    const int reads = presence->foreground_reads();
    ticks(29);  // 10:04:50
    EXPECT_EQ(presence->foreground_reads(), reads) << "away stops the tick before the foreground is read";
    EXPECT_EQ(resumed->count(), 0);
    tick(10);  // 10:05:00
    ASSERT_EQ(resumed->count(), 1);
    EXPECT_NEAR(resumed->at(0).at(0).toDouble(), 5.0, 0.01);
    EXPECT_FALSE(settings::away_active.get(config));
    EXPECT_EQ(settings::away_buffer_until.get(config), 0);
    EXPECT_EQ(presence->foreground_reads(), reads + 1) << "the tick that ends it goes on";
    EXPECT_TRUE(logged.has("away mode OFF (movement detected, away 5.0 min)"));
    EXPECT_TRUE(journaled("user is back (away 5 min, everything resumed)"));
}

// An until-time already past ends at the first fresh input; a long idle
// keeps holding; with idle tracking off the buffer's end is the end.
TEST_F(Day, AwayWithAPastUntilTimeAndWithoutIdleTracking) {
    make();
    presence->set_idle(120);
    monitor->start_away(std::nullopt, now() - 60);
    ticks(3);
    EXPECT_EQ(resumed->count(), 0);
    presence->set_idle(5);
    tick();
    EXPECT_EQ(resumed->count(), 1);

    settings::idle_tracking_enabled.set(config, false);
    presence->set_idle(4000);
    monitor->start_away(2);
    ticks(11);
    EXPECT_EQ(resumed->count(), 1);
    tick();
    EXPECT_EQ(resumed->count(), 2);
    EXPECT_TRUE(logged.has("away mode OFF (buffer elapsed, idle tracking off"));
}

// A 45-minute budget at a 10-second interval: the heads-up at the first
// tick with 15 minutes left, the budget reached with 2 snoozes left, then
// the overtime notices ten minutes apart, the third repeating.
TEST_F(Day, AFortyFiveMinuteWindDown) {
    make();
    EXPECT_EQ(monitor->start_wind_down(45), 45);
    ticks(179);
    EXPECT_TRUE(said().empty());
    tick();  // 1800 s used, 900 left
    EXPECT_EQ(said(), std::vector<std::string>{
                          "About 15 minutes of screen time left in your budget. Start landing the plane."});
    EXPECT_EQ(monitor->wind_down_status(),
              (json{{"active", true}, {"total_min", 45.0}, {"used_min", 30.0}, {"remaining_min", 15.0},
                    {"snoozes_left", 2}}));
    ticks(89);
    EXPECT_EQ(finished->count(), 0);
    tick();  // 2700 s used
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(finished->at(0).at(0).toInt(), 2);
    ticks(59);
    EXPECT_EQ(notes->count(), 1);
    ticks(1 + 60 + 60 + 60);
    const std::vector<std::string> expected = {
        "About 15 minutes of screen time left in your budget. Start landing the plane.",
        "Budget's done. Wrap up the thing in front of you and call it.",
        "You're 20 minutes past the screen time you asked for. Future you set this limit for a reason.",
        "Still here, 30 minutes over. Close it. The day is finished, you said so yourself.",
        "Still here, 40 minutes over. Close it. The day is finished, you said so yourself.",
    };
    EXPECT_EQ(said(), expected);
    EXPECT_TRUE(journaled("wind-down budget reached zero"));
    EXPECT_TRUE(journaled("wind-down overtime nudge (40 min over)"));
    EXPECT_EQ(monitor->wind_down_status()["remaining_min"], -40.0);
}

// A budget of 20 minutes gets no heads-up; two snoozes move the end out,
// the third changes nothing; yesterday's budget ends without a notice.
TEST_F(Day, ShortBudgetsSnoozesAndYesterday) {
    make();
    monitor->start_wind_down("20");
    ticks(120);
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(finished->count(), 1);
    EXPECT_TRUE(monitor->snooze_wind_down(15));
    EXPECT_TRUE(monitor->snooze_wind_down(90));  // held to 60
    EXPECT_EQ(monitor->wind_down_status()["total_min"], 95.0);
    EXPECT_EQ(monitor->wind_down_status()["snoozes_left"], 0);
    EXPECT_FALSE(monitor->snooze_wind_down(15));
    EXPECT_EQ(monitor->wind_down_status()["total_min"], 95.0);
    EXPECT_TRUE(logged.has("wind-down snooze refused (all 2 used)"));
    EXPECT_EQ(monitor->start_wind_down(5000), 960);
    EXPECT_EQ(monitor->start_wind_down("soon"), 60);

    settings::wind_down_date.set(config, "2026-03-01");
    tick();
    EXPECT_FALSE(monitor->wind_down_status()["active"]);
    EXPECT_TRUE(logged.has("wind-down from 2026-03-01 expired at day change"));
    EXPECT_EQ(finished->count(), 1);
    EXPECT_TRUE(said().empty());
    monitor->cancel_wind_down();
    EXPECT_FALSE(journaled("wind-down cancelled"));
}

// The tick's own counting waits in memory at most a minute and every
// milestone saves at once; stopping saves the rest, and a new monitor over
// the same file goes on from there.
TEST_F(Day, CountingIsSavedOnceAMinuteAndResumesAfterARestart) {
    make();
    monitor->start_wind_down(60);
    monitor->start_time_blocks(json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Walk"}, {"minutes", 10}}}),
                               false);
    ticks(5);
    EXPECT_EQ(settings::wind_down_used_sec.get(config), 0.0);
    EXPECT_EQ(settings::tb_elapsed_sec.get(config), 0.0);
    EXPECT_EQ(monitor->wind_down_status()["used_min"], 0.8);
    tick();
    EXPECT_EQ(settings::wind_down_used_sec.get(config), 60.0);
    EXPECT_EQ(settings::tb_elapsed_sec.get(config), 60.0);
    ticks(3);
    monitor->stop(true);
    ConfigManager reread(config.path());
    EXPECT_EQ(settings::wind_down_used_sec.get(reread), 90.0);
    EXPECT_EQ(settings::tb_elapsed_sec.get(reread), 90.0);

    monitor.reset();
    make();
    EXPECT_EQ(monitor->time_blocks_status()["remaining_min"], 48.5);
    ticks(6);
    EXPECT_EQ(monitor->wind_down_status()["used_min"], 2.5);
}

// Blocks that cannot be used start nothing; minutes are held to 480.
TEST_F(Day, PlansThatCannotStartAndTheLongestBlock) {
    make();
    EXPECT_EQ(monitor->start_time_blocks(json::array({{{"label", "Write"}, {"minutes", 0}}, {{"minutes", 30}}})), 0);
    EXPECT_FALSE(settings::tb_active.get(config));
    EXPECT_EQ(monitor->start_time_blocks(json::array({{{"title", " Deep work "}, {"minutes", 600}}})), 1);
    EXPECT_EQ(monitor->time_blocks_status(),
              (json{{"active", true}, {"label", "Deep work"}, {"index", 1}, {"count", 1}, {"remaining_min", 480.0},
                    {"is_break", false}, {"next_label", ""}}));
    EXPECT_EQ(said(), std::vector<std::string>{"Block 1 of 1: Deep work (480 min). Go."});
    EXPECT_TRUE(journaled("day plan started: 1 blocks, first is 'Deep work' (480 min)"));
    EXPECT_EQ(monitor->start_time_blocks(json::array()), 0);
    EXPECT_TRUE(settings::tb_active.get(config)) << "nothing usable leaves the running plan alone";
}

// A Lunch block runs no drift judgement; the next block does.  Each hand-off
// says what comes next; skipping the last block ends the plan and the
// journal says it was skipped.
TEST_F(Day, ABreakBlockHoldsTheJudgementAndSkippingTheLastEndsThePlan) {
    make(/*with_mission=*/true);
    monitor->start_time_blocks(json::array({{{"label", "Lunch walk"}, {"minutes", 2}},
                                            {{"label", "Write"}, {"minutes", 1}},
                                            {{"label", "Review"}, {"minutes", 5}}}));
    EXPECT_TRUE(monitor->time_blocks_status()["is_break"]);
    ticks(11);
    EXPECT_EQ(drift_runs, 0);
    tick();  // 120 s: Lunch walk is done, and this tick already judges
    EXPECT_EQ(said().back(), "'Lunch walk' is done. Next up, block 2 of 3: Write (1 min).");
    EXPECT_TRUE(journaled("block done: 'Lunch walk', starting 'Write'"));
    EXPECT_EQ(drift_runs, 1);
    ticks(6);
    EXPECT_EQ(monitor->time_blocks_status()["label"], "Review");
    EXPECT_TRUE(monitor->skip_time_block());
    EXPECT_EQ(plan_done->count(), 1);
    EXPECT_TRUE(journaled("day plan finished (last block 'Review' skipped)"));
    EXPECT_FALSE(monitor->time_blocks_status()["active"]);
    EXPECT_FALSE(monitor->skip_time_block());

    for (const char* label : {"Rest", "Interest rates", "GYM", "Nap"}) EXPECT_TRUE(MonitorThread::block_is_break(label));
    EXPECT_FALSE(MonitorThread::block_is_break("Write the thesis"));

    settings::tb_active.set(config, true);
    settings::tb_index.set(config, 0);
    settings::tb_date.set(config, "2026-03-01");
    tick();
    EXPECT_FALSE(settings::tb_active.get(config));
    EXPECT_TRUE(logged.has("time blocks from 2026-03-01 expired at day change"));
}

// The situation the nudge texts read carries both records while they run.
TEST_F(Day, TheSituationCarriesTheRunningRecords) {
    make();
    EXPECT_FALSE(monitor->gather_situation().contains("wind_down"));
    monitor->start_wind_down(30);
    monitor->start_time_blocks(json::array({{{"label", "Write"}, {"minutes", 25}}}));
    const json s = monitor->gather_situation();
    EXPECT_EQ(s["wind_down"]["total_min"], 30.0);
    EXPECT_EQ(s["time_block"]["label"], "Write");
    monitor->cancel_time_blocks();
    EXPECT_TRUE(journaled("day plan cancelled (user cancelled)"));
    EXPECT_FALSE(monitor->gather_situation().contains("time_block"));
}
