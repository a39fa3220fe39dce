#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "fakes/test_util.h"

using orvane::json;

TEST(ConfigManager, GetSetWalkKeyPathsAndHandBackCopies) {
    orvane::test::TempDir dir;
    orvane::ConfigManager cfg(dir.file("config.json"));
    cfg.set({"clock", "alarms"}, json::array({1}));
    EXPECT_EQ(cfg.get({"clock", "alarms"}), json::array({1}));
    json copy = cfg.get({"clock"});
    copy["alarms"].push_back(2);  // editing a copy never reaches the tree
    EXPECT_EQ(cfg.get({"clock", "alarms"}).size(), 1u);
    EXPECT_EQ(cfg.get({"nope", "x"}, 5), json(5));
    cfg.set({"flat"}, "text");
    EXPECT_THROW(cfg.set({"flat", "deeper"}, 1), std::runtime_error);
    cfg.update([](json& t) { t["clock"]["alarms"].push_back(3); });
    orvane::ConfigManager again(dir.file("config.json"));
    EXPECT_EQ(again.get({"clock", "alarms"}), json::array({1, 3}));
}
