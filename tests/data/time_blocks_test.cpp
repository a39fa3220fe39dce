// Time blocks over a temporary configuration on Berlin's clock: the block
// rule, planned days and their two-week keep, start times and the start
// check's answers around the grace period.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/time_blocks.h"
#include "fakes/test_util.h"
#include "planning_time.h"

namespace orvane {
namespace {

using test::local_epoch;

json block(const char* label, double minutes) { return json{{"label", label}, {"minutes", minutes}}; }

class TimeBlocks : public ::testing::Test {
protected:
    TimeBlocks() : scoped_(clk_) { clk_.set(local_epoch(2026, 3, 27, 8, 0)); }

    void state(const char* key, const json& v) { config.set({"state", key}, v); }
    json state(const char* key) const { return config.get({"state", key}, json()); }

    test::BerlinTime berlin_;
    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
    const std::string today = "2026-03-27";
};

TEST(TimeBlockWords, LengthsAndClockTimes) {
    EXPECT_EQ(length_text(50), "50 min");
    EXPECT_EQ(length_text(50.4), "50 min");
    EXPECT_EQ(length_text(60), "1 h");
    EXPECT_EQ(length_text(130), "2 h 10 min");
    EXPECT_EQ(length_text(0), "0 min");
    EXPECT_EQ(length_text(-5), "0 min");
    EXPECT_EQ(total_minutes(json::array({block("a", 25.4), block("b", 25.4)})), 51);
    EXPECT_EQ(clock_text("09:00"), "9:00");
    EXPECT_EQ(clock_text("23:59"), "23:59");
    for (const char* bad : {"24:00", "9", "09:60", "ab:cd", "09:00:00", ""}) EXPECT_EQ(clock_text(bad), "") << bad;
}

TEST_F(TimeBlocks, PlannedDays) {
    const json two = json::array({block("Write", 50), block("Review", 25)});
    EXPECT_EQ(set_planned(config, today, two), clean_blocks(two));
    EXPECT_EQ(planned_for(config, today), clean_blocks(two));
    // Yesterday is refused, with nothing written.
    EXPECT_TRUE(set_planned(config, "2026-03-26", two).empty());
    EXPECT_TRUE(planned_for(config, "2026-03-26").empty());
    EXPECT_FALSE(add_planned_block(config, "2026-03-26", "x", 5));
    EXPECT_FALSE(add_planned_block(config, today, "", 5));
    EXPECT_EQ(add_planned_block(config, "2026-03-28", "Walk", 30), (json{{"label", "Walk"}, {"minutes", 30.0}}));
    EXPECT_EQ(planned_days(config), (std::vector<std::string>{today, "2026-03-28"}));

    // Removing the last block takes the day and its start time off.
    ASSERT_TRUE(set_start_at(config, "2026-03-28", 7, 30));
    EXPECT_FALSE(remove_planned_block(config, "2026-03-28", 1));
    EXPECT_EQ(remove_planned_block(config, "2026-03-28", 0), (json{{"label", "Walk"}, {"minutes", 30.0}}));
    EXPECT_EQ(planned_days(config), std::vector<std::string>{today});
    EXPECT_FALSE(state("tb_start_at").contains("2026-03-28"));

    // An empty list takes the plan and its start time off.
    ASSERT_TRUE(set_start_at(config, today, 10, 0));
    EXPECT_TRUE(set_planned(config, today, json::array()).empty());
    EXPECT_TRUE(planned_days(config).empty());
    EXPECT_FALSE(has_start_times(config));
}

TEST_F(TimeBlocks, AWriteKeepsTwoWeeksOfPastPlans) {
    state("tb_planned", json{{"2026-03-13", json::array({block("a", 5)})},
                             {"2026-03-12", json::array({block("b", 5)})},
                             {"2026-03-20", json::array({block("c", 5)})},
                             {"2026-03-21", json::array()},
                             {"2026-03-22", "not a list"}});
    // A hand-edited entry is cleaned on every read.
    EXPECT_TRUE(planned_for(config, "2026-03-22").empty());
    set_planned(config, today, json::array({block("now", 10)}));
    const json kept = state("tb_planned");
    EXPECT_TRUE(kept.contains("2026-03-13"));  // exactly 14 days ago
    EXPECT_FALSE(kept.contains("2026-03-12"));
    EXPECT_TRUE(kept.contains("2026-03-20"));
    EXPECT_FALSE(kept.contains("2026-03-21"));
    // An unreadable mapping reads as no plans.
    state("tb_planned", "garbage");
    EXPECT_TRUE(planned_days(config).empty());
}

TEST_F(TimeBlocks, TakingAPlan) {
    set_planned(config, today, json::array({block("Write", 50)}));
    ASSERT_TRUE(set_start_at(config, today, 9, 0));
    EXPECT_EQ(take_planned(config, today), json::array({block("Write", 50)}));
    EXPECT_TRUE(planned_for(config, today).empty());
    EXPECT_EQ(start_at(config, today), "");
    // Nothing planned: an empty list, and the day's time still goes.
    state("tb_start_at", json{{"2026-03-28", "09:00"}});
    EXPECT_TRUE(take_planned(config, "2026-03-28").empty());
    EXPECT_FALSE(has_start_times(config));
}

TEST_F(TimeBlocks, StartTimes) {
    set_planned(config, today, json::array({block("Write", 50)}));
    clk_.set(local_epoch(2026, 3, 27, 8, 30, 40));
    EXPECT_FALSE(set_start_at(config, today, 8, 30));  // the current minute has begun
    EXPECT_EQ(set_start_at(config, today, 8, 31), "08:31");
    EXPECT_EQ(set_start_at(config, today, "9", "05"), "09:05");
    for (const auto& [h, m] : std::vector<std::pair<json, json>>{{24, 0}, {9, 60}, {-1, 0}, {9.5, 0}, {"nine", 0}})
        EXPECT_FALSE(set_start_at(config, today, h, m)) << h << ":" << m;
    EXPECT_FALSE(set_start_at(config, "2026-03-29", 9, 0));  // no plan that day
    EXPECT_FALSE(set_start_at(config, "2026-03-26", 9, 0));  // past
    // Setting a time drops the times of past days.
    state("tb_start_at", json{{"2026-03-26", "09:00"}, {today, "09:05"}});
    EXPECT_EQ(set_start_at(config, today, 10, 0), "10:00");
    EXPECT_EQ(state("tb_start_at"), (json{{today, "10:00"}}));
    EXPECT_EQ(start_at(config, today), "10:00");
    state("tb_start_at", json{{today, "9:7"}});
    EXPECT_EQ(start_at(config, today), "09:07");
    state("tb_start_at", json{{today, "later"}});
    EXPECT_EQ(start_at(config, today), "");
    EXPECT_TRUE(clear_start_at(config, today));
    EXPECT_FALSE(clear_start_at(config, today));
}

TEST_F(TimeBlocks, StartDue) {
    set_planned(config, today, json::array({block("Write", 50)}));
    set_planned(config, "2026-03-28", json::array({block("Read", 20)}));
    state("tb_start_at", json{{today, "09:00"}, {"2026-03-26", "08:00"}, {"2026-03-28", "07:00"}});
    struct Case {
        double now;
        const char* held;
        StartCall call;
    };
    const Case cases[] = {
        {local_epoch(2026, 3, 27, 8, 59, 59), "", {NOTHING, today, "09:00", 0, ""}},
        {local_epoch(2026, 3, 27, 9, 0, 0), "", {START, today, "09:00", 0, ""}},
        {local_epoch(2026, 3, 27, 9, 10, 0), "", {START, today, "09:00", 10, ""}},
        {local_epoch(2026, 3, 27, 9, 10, 1), "", {ASK, today, "09:00", 10, ""}},
        {local_epoch(2026, 3, 27, 9, 5, 0), "cowork", {WAIT, today, "09:00", 0, "cowork"}},
        {local_epoch(2026, 3, 27, 8, 0, 0), "paused", {NOTHING, today, "09:00", 0, ""}},
        // Tomorrow's 07:00 never triggers today; yesterday's time is never read.
        {local_epoch(2026, 3, 26, 12, 0, 0), "", {NOTHING, "2026-03-26", "", 0, ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(start_due(config, c.now, c.held), c.call) << test::local_text(c.now);

    // A plan already running today makes a due time wait; yesterday's does not.
    state("tb_active", true);
    state("tb_date", today);
    EXPECT_EQ(start_due(config, local_epoch(2026, 3, 27, 9, 1), ""), (StartCall{WAIT, today, "09:00", 0, "running"}));
    state("tb_date", "2026-03-26");
    EXPECT_FALSE(is_running(config));
    EXPECT_EQ(start_due(config, local_epoch(2026, 3, 27, 9, 1), "").what, START);
    // No plan for the day: no time either.
    take_planned(config, today);
    EXPECT_EQ(start_due(config, local_epoch(2026, 3, 27, 9, 1), "").what, NOTHING);
}

TEST_F(TimeBlocks, TheMonitorsPlan) {
    state("tb_active", true);
    state("tb_date", today);
    state("tb_blocks", json::array({block("Write", 50), json("junk")}));
    EXPECT_TRUE(is_running(config));
    EXPECT_TRUE(is_running(config, today));
    EXPECT_FALSE(is_running(config, "2026-03-28"));
    EXPECT_EQ(ran_on(config, today), json::array({block("Write", 50)}));
    EXPECT_TRUE(ran_on(config, "2026-03-26").empty());
    state("tb_active", false);
    EXPECT_FALSE(is_running(config));
    EXPECT_EQ(ran_on(config, today).size(), 1u);  // ended, still readable as having run
}

}  // namespace
}  // namespace orvane
