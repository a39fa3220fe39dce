// The dispatcher's view of a running monitor reaches its away time,
// wind-down and time blocks; without a monitor they stay do-nothing.
#include "gui/companion_chat/companion/monitor_adapter.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "monitor/block_modes.h"
#include "monitor/monitor_fixture.h"

using namespace orvane;

TEST(MonitorAdapter, ReachesTheMonitorsDayShape) {
    test::MonitorRig rig;
    rig.build(std::make_shared<NullAIEngine>());
    auto blocks = std::make_shared<block_modes::BlockController>();
    gui::companion::MonitorAdapter with(rig.config, rig.enforcer, blocks, rig.monitor.get());

    EXPECT_EQ(with.start_wind_down(90), 90);
    EXPECT_TRUE(with.snooze_wind_down(15));
    EXPECT_EQ(rig.monitor->wind_down_status()["total_min"], 105.0);
    with.cancel_wind_down("changed my mind");
    EXPECT_FALSE(rig.monitor->wind_down_status()["active"]);

    EXPECT_EQ(with.start_time_blocks(json::array({{{"label", "Write"}, {"minutes", 25}}})), 1);
    EXPECT_TRUE(with.skip_time_block());  // the only block: the plan ends
    EXPECT_FALSE(rig.monitor->time_blocks_status()["active"]);

    EXPECT_EQ(with.start_away(10.0, std::nullopt), now() + 600);
    EXPECT_TRUE(settings::away_active.get(rig.config));
    with.end_away("back early");
    EXPECT_FALSE(settings::away_active.get(rig.config));

    gui::companion::MonitorAdapter without(rig.config, rig.enforcer, blocks);
    EXPECT_EQ(without.start_wind_down(90), 0);
    EXPECT_EQ(without.start_away(10.0, std::nullopt), 0);
    EXPECT_FALSE(rig.monitor->wind_down_status()["active"]);
}
