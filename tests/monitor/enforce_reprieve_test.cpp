#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/enforce_reprieve.h"

using namespace orvane;
namespace rp = orvane::reprieve;

namespace {
struct Reprieve : ::testing::Test {
    void SetUp() override { clock.set_local(QDateTime(QDate(2025, 3, 10), QTime(14, 0))); }
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    ManualClock clock;
    ScopedClock use{clock};
};
}  // namespace

TEST_F(Reprieve, DailyCapOfOne) {
    EXPECT_EQ(rp::spent_reason(config, "Steam.exe"), "");
    rp::record(config, " Steam.EXE ");
    EXPECT_EQ(rp::spent_reason(config, "discord.exe", "t1"), "day");
    EXPECT_EQ(rp::spent_line("day"), " Today's extra time is used up.");
    rp::reset(config);
    EXPECT_TRUE(rp::allowed(config, "steam.exe"));
}

TEST_F(Reprieve, PerTaskCapCountsPerApplicationAndTask) {
    config.set({"settings", "auto_enforce_reprieves_per_day"}, -1);
    config.set({"settings", "auto_enforce_reprieves_per_task"}, 2);
    rp::record(config, "steam.exe", "t1");
    rp::record(config, "Steam.exe", "t1");
    EXPECT_EQ(rp::spent_reason(config, "steam.exe", "t1"), "task");
    EXPECT_EQ(rp::spent_line("task"), " No more extra time for this one on this task.");
    EXPECT_EQ(rp::spent_reason(config, "discord.exe", "t1"), "");
    EXPECT_EQ(rp::spent_reason(config, "steam.exe", "t2"), "");
    EXPECT_EQ(rp::spent_reason(config, "steam.exe"), "");
    EXPECT_EQ(config.get({"state", "enforce_reprieve_log", "used"}), json(2));
}

TEST_F(Reprieve, CapsReadFromSettings) {
    struct Case {
        json day, task;
        int per_day, per_task;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, -1}, {-5, -1, -1, -1}, {3, 4, 3, 4}, {"junk", true, 1, 2}, {nullptr, 2.7, 1, 2},
    };
    for (const auto& c : cases) {
        config.set({"settings", "auto_enforce_reprieves_per_day"}, c.day);
        config.set({"settings", "auto_enforce_reprieves_per_task"}, c.task);
        EXPECT_EQ(rp::per_day(config), c.per_day) << c.day;
        EXPECT_EQ(rp::per_task(config), c.per_task) << c.task;
    }
    config.set({"settings", "auto_enforce_reprieves_per_day"}, 0);
    EXPECT_EQ(rp::spent_reason(config, "steam.exe"), "never");
    EXPECT_EQ(rp::spent_line("never"), "");
}

TEST_F(Reprieve, YesterdaysLedgerReadsAsEmpty) {
    config.set({"state", "enforce_reprieve_log"},
               json{{"day", "2025-03-09"}, {"used", 5}, {"tasks", {{"", {{"steam.exe", 9}}}}}});
    EXPECT_EQ(rp::spent_reason(config, "steam.exe"), "");
    rp::record(config, "steam.exe");
    EXPECT_EQ(config.get({"state", "enforce_reprieve_log"}),
              (json{{"day", "2025-03-10"}, {"used", 1}, {"tasks", {{"", {{"steam.exe", 1}}}}}}));
}

TEST(ReprieveTask, ActiveTaskId) {
    const json mission = {{"tasks", json::array({{{"id", "a"}, {"status", "completed"}},
                                                 {{"id", "b"}, {"status", "active"}}})}};
    EXPECT_EQ(rp::active_task_id(mission), "b");
    EXPECT_EQ(rp::active_task_id(json::object()), "");
    EXPECT_EQ(rp::active_task_id(nullptr), "");
}
