// The Today page's planned-blocks start: a set time starts today's plan
// with a notice that can put it back or stop it, waits while something is
// in the way, asks once the grace is gone (saying why it waited), and
// triggers once; a Start takes the plan off the day only when the monitor
// armed it.  `now` is given to every check; the monitor is a fake that
// keeps the running plan's keys as the real one does.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/cowork.h"
#include "data/time_blocks.h"
#include "data/timers.h"
#include "monitor/quieting.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "gui/day/today/planned_blocks.h"

namespace orvane::gui::today {
namespace {

double at(int h, int m, int s = 0) {
    return static_cast<double>(QDateTime(QDate(2026, 3, 27), QTime(h, m, s)).toMSecsSinceEpoch()) / 1000.0;
}

const char kWrite[] = "Write (50 min)";

class PlannedBlocksTest : public ::testing::Test {
protected:
    PlannedBlocksTest() : scoped_(clk_) {
        clk_.set(at(8, 0));
        PlannedBlocks::Parts p;
        p.config = &config;
        p.has_monitor = [this] { return monitor; };
        p.arm = [this](const json& blocks, bool announce) {
            armed.push_back(blocks);
            announced.push_back(announce);
            if (arm_fails) throw std::runtime_error("monitor gone while arming Write");
            if (arm_count > 0) run(blocks);
            return arm_count;
        };
        p.cancel = [this](const std::string& reason) {
            cancels.push_back(reason);
            config.update([](json& tree) { tree["state"][ACTIVE_KEY] = false; });
        };
        p.hold = [this] { return hold; };
        p.refresh_card = [this] { ++card_repaints; };
        p.refresh_calendar = [this] { ++calendar_repaints; };
        p.capsule = [this](const BlocksCapsule& c) {
            if (capsule_fails) throw std::runtime_error("capsule for Write");
            capsules.push_back(c);
            return true;
        };
        blocks = std::make_shared<PlannedBlocks>(p);
        blocks->set_self(blocks);
        set_planned(config, today, json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Rest"}, {"minutes", 10}}}));
    }

    // What the monitor writes when it arms a plan.
    void run(const json& plan) {
        config.update([&](json& tree) {
            tree["state"][ACTIVE_KEY] = true;
            tree["state"][BLOCKS_KEY] = clean_blocks(plan);
            tree["state"][DATE_KEY] = today;
        });
    }
    void set_nine() { ASSERT_TRUE(set_start_at(config, today, 9, 0, at(8, 0))); }
    std::string last_text() const { return capsules.empty() ? std::string() : capsules.back().text; }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
    const std::string today = "2026-03-27";
    std::shared_ptr<PlannedBlocks> blocks;
    bool monitor = true;
    bool arm_fails = false;
    bool capsule_fails = false;
    int arm_count = 2;
    BlocksHold hold;
    std::vector<json> armed;
    std::vector<bool> announced;
    std::vector<std::string> cancels;
    int card_repaints = 0, calendar_repaints = 0;
    std::vector<BlocksCapsule> capsules;
};

TEST_F(PlannedBlocksTest, NoStartTimeMeansNothingToDo) {
    EXPECT_EQ(blocks->check(at(9, 0)), "");
    EXPECT_TRUE(armed.empty());
}

TEST_F(PlannedBlocksTest, TheFirstCheckAfterTheTimeStartsOrAsks) {
    struct Row {
        int h, m, s;
        const char* result;
        std::string text;
    };
    const Row rows[] = {
        {9, 0, 30, "start", std::string("Starting your planned blocks: first up is ") + kWrite + "."},
        {9, 1, 0, "start", std::string("Starting your planned blocks, 1 minute after the 9:00 you set: first up is ") + kWrite + "."},
        {9, 7, 0, "start", std::string("Starting your planned blocks, 7 minutes after the 9:00 you set: first up is ") + kWrite + "."},
        {9, 10, 0, "start", std::string("Starting your planned blocks, 10 minutes after the 9:00 you set: first up is ") + kWrite + "."},
        {9, 11, 0, "ask", std::string("Your planned blocks were set to start at 9:00, and I was not running then. Start them now? First up is ") + kWrite + "."},
        // The window hidden from 8:50 to 11:00: the first check is on showing it.
        {11, 0, 0, "ask", std::string("Your planned blocks were set to start at 9:00, and I was not running then. Start them now? First up is ") + kWrite + "."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        set_planned(config, today, json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Rest"}, {"minutes", 10}}}));
        config.update([](json& tree) { tree["state"][ACTIVE_KEY] = false; });
        set_nine();
        capsules.clear();
        announced.clear();
        EXPECT_EQ(blocks->check(at(8, 59, 59)), "");
        EXPECT_EQ(blocks->check(at(r.h, r.m, r.s)), r.result);
        ASSERT_EQ(capsules.size(), 1u);
        EXPECT_EQ(capsules[0].text, r.text);
        EXPECT_FALSE(has_start_times(config));  // spent either way
        EXPECT_EQ(blocks->check(at(r.h, r.m + 1)), "");
        if (std::string(r.result) == "start") {
            EXPECT_EQ(announced, std::vector<bool>{false});  // the notice replaces the monitor's own
            EXPECT_TRUE(planned_for(config, today).empty());
            EXPECT_EQ(capsules[0].duration_ms, 20000);
            EXPECT_EQ(capsules[0].action, "Not now");
            EXPECT_EQ(capsules[0].secondary, "Stop");
        } else {
            EXPECT_TRUE(announced.empty());
            EXPECT_EQ(planned_for(config, today).size(), 2u);  // still offered with Start
            EXPECT_EQ(capsules[0].duration_ms, 45000);
            EXPECT_EQ(capsules[0].action, "Start now");
            EXPECT_EQ(capsules[0].secondary, "Not now");
        }
    }
}

TEST_F(PlannedBlocksTest, ACoworkSessionHoldsTheBlocksThenTheyAsk) {
    test::LogWatch log;
    set_nine();
    hold.cowork = true;  // from 8:45 to 9:30
    EXPECT_EQ(blocks->check(at(8, 45)), "");
    EXPECT_EQ(blocks->check(at(9, 0)), "wait:cowork");
    EXPECT_EQ(blocks->check(at(9, 15)), "wait:cowork");
    EXPECT_EQ(blocks->check(at(9, 29)), "wait:cowork");
    int waits = 0;
    for (const auto& l : log.lines()) waits += l.find("planned blocks due, waiting (cowork)") != std::string::npos;
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(start_at(config, today), "09:00");  // the time stays while it waits
    hold.cowork = false;
    EXPECT_EQ(blocks->check(at(9, 30)), "ask");
    EXPECT_EQ(last_text(), std::string("Your planned blocks were set to start at 9:00, and you were in a co-work "
                                       "session then. Start them now? First up is ") +
                               kWrite + ".");
    EXPECT_TRUE(armed.empty());
    EXPECT_GE(card_repaints, 1);
    EXPECT_GE(calendar_repaints, 1);
}

TEST_F(PlannedBlocksTest, ACalmDownUntilFivePastStartsFiveMinutesLate) {
    set_nine();
    hold.paused = true;
    EXPECT_EQ(blocks->check(at(9, 0)), "wait:paused");
    hold.paused = false;
    EXPECT_EQ(blocks->check(at(9, 5)), "start");
    EXPECT_EQ(last_text(), std::string("Starting your planned blocks, 5 minutes after the 9:00 you set: first up is ") +
                               kWrite + ".");
}

TEST_F(PlannedBlocksTest, WithoutAMonitorTheBlocksWait) {
    set_nine();
    monitor = false;
    hold.watching = false;
    EXPECT_EQ(blocks->check(at(9, 0)), "wait:not_watching");
    EXPECT_EQ(held_reason({}), "");
    BlocksHold many;
    many.paused = many.quiet = many.break_timer = true;
    EXPECT_EQ(held_reason(many), "paused");
    // Started by hand without a monitor: nothing, and the plan stays.
    EXPECT_EQ(blocks->start(today), 0);
    EXPECT_EQ(planned_for(config, today).size(), 2u);
}

TEST_F(PlannedBlocksTest, RunningTimersHoldByTheirPresets) {
    struct Row {
        std::vector<std::string> presets;
        const char* reason;
    };
    const Row rows[] = {
        {{}, ""},
        {{"pomodoro"}, "focus"},
        {{"flow", "break"}, "focus"},
        {{"break"}, "break"},
        {{"break", "break"}, "break"},
        {{"cowork"}, "cowork"},
        {{"break", "cowork"}, "cowork"},
    };
    for (const Row& r : rows) {
        BlocksHold h;
        hold_for_timers(h, r.presets);
        EXPECT_EQ(held_reason(h), r.reason) << r.presets.size();
    }
}

TEST_F(PlannedBlocksTest, TheHoldIsReadFromTheKeysTheSessionAndTheTimers) {
    CoworkStore cowork(dir_.file("cowork.json"));
    TimerStore timers(dir_.file("timers.json"));
    HoldSources from{.config = &config, .cowork = &cowork, .timers = &timers, .watching = true};
    const double now = at(9, 0);
    const auto reason = [&] { return held_reason(read_blocks_hold(from, now)); };
    EXPECT_EQ(reason(), "");
    struct Row {
        const char* what;
        std::function<void()> set, undo;
        const char* reason;
    };
    const Row rows[] = {
        {"a timed pause", [&] { settings::pause_until.set(config, now + 60); },
         [&] { settings::pause_until.set(config, 0); }, "paused"},
        {"an unreadable pause", [&] { config.update([](json& t) { t["settings"]["pause_until"] = "soon"; }); },
         [&] { settings::pause_until.set(config, 0); }, ""},
        {"a pause that ended", [&] { settings::pause_until.set(config, now - 1); },
         [&] { settings::pause_until.set(config, 0); }, ""},
        {"watching paused", [&] { settings::monitoring_paused.set(config, true); },
         [&] { settings::monitoring_paused.set(config, false); }, "paused"},
        {"away", [&] { settings::away_active.set(config, true); }, [&] { settings::away_active.set(config, false); },
         "away"},
        {"done for today", [&] { settings::done_for_day.set(config, today); },
         [&] { settings::done_for_day.set(config, ""); }, "done_for_day"},
        {"done for yesterday", [&] { settings::done_for_day.set(config, "2026-03-26"); },
         [&] { settings::done_for_day.set(config, ""); }, ""},
        {"everything quiet", [&] { quiet::set_all(config, true); }, [&] { quiet::set_all(config, false); }, "quiet"},
        {"a co-work session", [&] { cowork.start("Write", 50); },
         [&] { cowork.force_abandon_active(); }, "cowork"},
        {"a break timer", [&] { timers.start({.preset = "break", .length_sec = 300}); },
         [&] { timers.stop(timers.active()->id); }, "break"},
        {"a pomodoro", [&] { timers.start({.preset = "pomodoro", .length_sec = 1500}); },
         [&] { timers.stop(timers.active()->id); }, "focus"},
    };
    for (const Row& r : rows) {
        r.set();
        EXPECT_EQ(reason(), r.reason) << r.what;
        r.undo();
        EXPECT_EQ(reason(), "") << r.what;
    }
    from.watching = false;
    EXPECT_EQ(reason(), "not_watching");
    from.watching = true;
    from.monitor_paused = true;
    EXPECT_EQ(reason(), "paused");
}

TEST(HeldClause, TheQuestionSaysWhyInTheseWords) {
    const std::pair<const char*, const char*> rows[] = {
        {"not_watching", "I was not running then"},
        {"paused", "I was paused then"},
        {"away", "you were away then"},
        {"done_for_day", "you had said you were done for the day"},
        {"quiet", "everything was on quiet then"},
        {"cowork", "you were in a co-work session then"},
        {"focus", "you had a focus timer running then"},
        {"break", "you were on a break then"},
        {"running", "other blocks were running then"},
        {"failed", "I could not start them then"},
        {"", "I was not running then"},
    };
    for (const auto& [reason, clause] : rows) EXPECT_EQ(held_clause(reason), clause) << reason;
}

TEST_F(PlannedBlocksTest, NotNowPutsTheBlocksBackInFrontOfNewOnes) {
    set_nine();
    ASSERT_EQ(blocks->check(at(9, 0)), "start");
    const BlocksCapsule notice = capsules.back();
    add_planned_block(config, today, "Email", 15);
    const int repaints = card_repaints;
    notice.on_action();
    EXPECT_EQ(cancels, std::vector<std::string>{"not now, at the start"});
    const json back = planned_for(config, today);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]["label"], "Write");
    EXPECT_EQ(back[1]["label"], "Rest");
    EXPECT_EQ(back[2]["label"], "Email");
    EXPECT_FALSE(has_start_times(config));  // waits for a press of Start
    EXPECT_EQ(card_repaints, repaints + 1);
    EXPECT_EQ(last_text(), "Okay. They're back on Today, waiting for you to press Start.");
    EXPECT_EQ(capsules.back().duration_ms, 6000);
    // Pressed again once that plan is no longer running: nothing.
    EXPECT_FALSE(blocks->notice_not_now(today, armed.back()));
    EXPECT_EQ(cancels.size(), 1u);
    EXPECT_EQ(planned_for(config, today).size(), 3u);
}

TEST_F(PlannedBlocksTest, StopCancelsWithoutPuttingBack) {
    set_nine();
    ASSERT_EQ(blocks->check(at(9, 0)), "start");
    const BlocksCapsule notice = capsules.back();
    notice.on_secondary();
    EXPECT_EQ(cancels, std::vector<std::string>{"stopped at the start"});
    EXPECT_TRUE(planned_for(config, today).empty());
    EXPECT_EQ(last_text(), "Okay, I stopped your blocks.");
    // Another plan runs by the time the button is pressed: nothing.
    run(json::array({{{"label", "Read"}, {"minutes", 20}}}));
    EXPECT_FALSE(blocks->notice_stop(today, json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Rest"}, {"minutes", 10}}})));
    EXPECT_EQ(cancels.size(), 1u);
}

TEST_F(PlannedBlocksTest, StartNowChecksWhatRunsFirst) {
    set_nine();
    hold.focus_timer = true;
    ASSERT_EQ(blocks->check(at(9, 2)), "wait:focus");
    hold.focus_timer = false;
    ASSERT_EQ(blocks->check(at(9, 20)), "ask");
    EXPECT_NE(last_text().find("you had a focus timer running then"), std::string::npos);
    run(json::array({{{"label", "Read"}, {"minutes", 20}}}));  // another plan started meanwhile
    capsules.back().on_action();
    EXPECT_TRUE(armed.empty());
    EXPECT_EQ(last_text(), "Other blocks are running now, so I left these on Today.");
    EXPECT_EQ(capsules.back().duration_ms, 8000);
    EXPECT_EQ(planned_for(config, today).size(), 2u);
    // Once nothing runs, Start now starts them with the monitor's own notice.
    config.update([](json& tree) { tree["state"][ACTIVE_KEY] = false; });
    arm_count = 0;
    EXPECT_EQ(blocks->ask_start(today), 0);
    EXPECT_EQ(last_text(), "Those could not be started just now. They are waiting on Today.");
    arm_count = 2;
    EXPECT_EQ(blocks->ask_start(today), 2);
    EXPECT_EQ(announced.back(), true);
    EXPECT_TRUE(planned_for(config, today).empty());
}

TEST_F(PlannedBlocksTest, AStartThatArmsNothingAsksInstead) {
    set_nine();
    arm_count = 0;
    EXPECT_EQ(blocks->check(at(9, 0)), "ask");
    EXPECT_NE(last_text().find("I could not start them then"), std::string::npos);
    EXPECT_EQ(planned_for(config, today).size(), 2u);
    // Only today's plan starts by hand.
    arm_count = 2;
    set_planned(config, "2026-03-28", json::array({{{"label", "Read"}, {"minutes", 20}}}));
    EXPECT_EQ(blocks->start("2026-03-28"), 0);
    EXPECT_EQ(blocks->start(today), 2);
    EXPECT_TRUE(planned_for(config, today).empty());
}

TEST_F(PlannedBlocksTest, FailuresLogTheirKindOnly) {
    test::LogWatch log;
    set_nine();
    arm_fails = true;
    EXPECT_EQ(blocks->start(today), 0);
    EXPECT_EQ(planned_for(config, today).size(), 2u);
    arm_fails = false;
    capsule_fails = true;
    EXPECT_EQ(blocks->check(at(9, 0)), "start");  // the plan runs without its notice
    EXPECT_TRUE(planned_for(config, today).empty());
    EXPECT_NE(log.line_with("planned blocks did not start: std::runtime_error"), "");
    EXPECT_NE(log.line_with("planned blocks notice failed: std::runtime_error"), "");
    EXPECT_EQ(log.line_with("Write"), "");
}

}  // namespace
}  // namespace orvane::gui::today
