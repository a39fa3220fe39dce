// The Today page's planned-blocks start: a set time starts today's plan,
// waits while something is in the way, asks once the grace is gone, and
// triggers once; a Start takes the plan off the day only when the monitor
// armed it.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/time_blocks.h"
#include "fakes/test_util.h"
#include "gui/today/planned_blocks.h"

namespace orvane::gui::today {
namespace {

double at(int h, int m, int s = 0) {
    return static_cast<double>(QDateTime(QDate(2026, 3, 27), QTime(h, m, s)).toMSecsSinceEpoch()) / 1000.0;
}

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
            if (arm_fails) throw std::runtime_error("monitor gone");
            return arm_count;
        };
        p.hold = [this] { return hold; };
        p.refresh_card = [this] { ++card_repaints; };
        p.notice = [this](const std::string& t) { notices.push_back(t); };
        p.ask = [this](const std::string& day, const std::string& time, const std::string& reason, const json& b) {
            asks.push_back(day + " " + time + " " + reason + " " + std::to_string(b.size()));
        };
        blocks = std::make_unique<PlannedBlocks>(p);
        set_planned(config, today, json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Rest"}, {"minutes", 10}}}));
    }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
    const std::string today = "2026-03-27";
    std::unique_ptr<PlannedBlocks> blocks;
    bool monitor = true;
    bool arm_fails = false;
    int arm_count = 2;
    BlocksHold hold;
    std::vector<json> armed;
    std::vector<bool> announced;
    int card_repaints = 0;
    std::vector<std::string> notices, asks;
};

TEST_F(PlannedBlocksTest, NoStartTimeMeansNothingToDo) {
    EXPECT_EQ(blocks->check(at(9, 0)), "");
    EXPECT_TRUE(armed.empty());
}

TEST_F(PlannedBlocksTest, StartsAtTheSetTimeOnce) {
    ASSERT_TRUE(set_start_at(config, today, 9, 0, at(8, 0)));
    EXPECT_EQ(blocks->check(at(8, 59, 59)), "");
    EXPECT_EQ(blocks->check(at(9, 4)), "start");
    EXPECT_EQ(notices, std::vector<std::string>{"Starting your planned blocks, 4 minutes after the 9:00 you set: first "
                                                "up is Write (50 min)."});
    EXPECT_EQ(announced, std::vector<bool>{false});
    EXPECT_TRUE(planned_for(config, today).empty());
    EXPECT_FALSE(has_start_times(config));
    EXPECT_EQ(blocks->check(at(9, 5)), "");
    EXPECT_EQ(armed.size(), 1u);
}

TEST_F(PlannedBlocksTest, WaitsWhileSomethingIsInTheWayThenAsksWhenLate) {
    ASSERT_TRUE(set_start_at(config, today, 9, 0, at(8, 0)));
    hold.cowork = true;
    EXPECT_EQ(blocks->check(at(9, 1)), "wait:cowork");
    EXPECT_EQ(blocks->check(at(9, 5)), "wait:cowork");
    EXPECT_TRUE(armed.empty());
    EXPECT_EQ(start_at(config, today), "09:00");  // the time stays while it waits
    hold.cowork = false;
    EXPECT_EQ(blocks->check(at(9, 20)), "ask");
    EXPECT_EQ(asks, std::vector<std::string>{"2026-03-27 09:00 cowork 2"});
    EXPECT_TRUE(armed.empty());
    EXPECT_FALSE(has_start_times(config));
    EXPECT_EQ(planned_for(config, today).size(), 2u);  // still offered with Start
}

TEST_F(PlannedBlocksTest, WithoutAMonitorTheBlocksWait) {
    ASSERT_TRUE(set_start_at(config, today, 9, 0, at(8, 0)));
    monitor = false;
    hold.watching = false;
    EXPECT_EQ(blocks->check(at(9, 0)), "wait:not_watching");
    EXPECT_EQ(held_reason({}), "");
    BlocksHold many;
    many.paused = many.quiet = many.break_timer = true;
    EXPECT_EQ(held_reason(many), "paused");
}

TEST_F(PlannedBlocksTest, AStartThatArmsNothingAsksInstead) {
    ASSERT_TRUE(set_start_at(config, today, 9, 0, at(8, 0)));
    arm_count = 0;
    EXPECT_EQ(blocks->check(at(9, 0)), "ask");
    EXPECT_EQ(asks, std::vector<std::string>{"2026-03-27 09:00 failed 2"});
    EXPECT_EQ(planned_for(config, today).size(), 2u);
    // A failing monitor starts nothing and keeps the plan.
    arm_fails = true;
    EXPECT_EQ(blocks->start(today), 0);
    EXPECT_EQ(planned_for(config, today).size(), 2u);
    // Only today's plan starts by hand.
    arm_fails = false;
    arm_count = 2;
    set_planned(config, "2026-03-28", json::array({{{"label", "Read"}, {"minutes", 20}}}));
    EXPECT_EQ(blocks->start("2026-03-28"), 0);
    EXPECT_EQ(blocks->start(today), 2);
    EXPECT_TRUE(planned_for(config, today).empty());
}

}  // namespace
}  // namespace orvane::gui::today
