#include <gtest/gtest.h>

#include "core/app_names.h"
#include "monitor/block_windows.h"
#include "monitor/rule_conflicts.h"
#include "monitor_test_util.h"

using namespace orvane;
using namespace orvane::rule_conflicts;
using orvane::test::TempConfig;

namespace {
std::vector<std::string> kinds(const std::vector<Conflict>& cs) {
    std::vector<std::string> out;
    for (const auto& c : cs) out.push_back(c.kind);
    return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(RuleConflicts, NeverBlockAgainstBlocks) {
    app_names::forget_learned();
    TempConfig cfg;
    cfg->set({"never_block", "apps"}, {"Steam.exe"});
    cfg->set({"apps", "blocked"}, {"steam"});
    auto cs = find_conflicts(*cfg);
    ASSERT_EQ(kinds(cs), V{"never_vs_blocked"});
    EXPECT_EQ(cs[0].severity, "conflict");
    EXPECT_EQ(cs[0].message,
              "You asked for Steam never to be blocked, and it is also in Blocked Apps. Never block wins, so that "
              "block does nothing until you remove it from one of the two.");
    EXPECT_EQ(cs[0].other_than("apps.blocked", "STEAM")->where, "never_block.apps");
    EXPECT_FALSE(cs[0].other_than("apps.moderated", "steam"));
    EXPECT_EQ(conflicts_for(*cfg, "never_block.apps", "steam.exe").size(), 1u);
    EXPECT_EQ(summary(cs), "1 rule here fights another one.");
    EXPECT_TRUE(never_blocked(*cfg, "steamwebhelper.exe"));
    EXPECT_FALSE(never_blocked(*cfg, "steam", false));
    EXPECT_FALSE(never_blocked(*cfg, ""));
}

TEST(RuleConflicts, LimitDetailFollowsTheBlockBehaviour) {
    TempConfig cfg;
    cfg->set({"never_block", "apps"}, {"discord"});
    cfg->set({"apps", "moderated"}, {"Discord.exe"});
    cfg->set({"apps", "thresholds"}, json{{"discord", {{"warn_min", 30}}}});
    const std::string lead = "You asked for Discord never to be blocked, but it has a time limit in Limited Apps, which ";
    const std::string tail = ". You still get a nudge at the limit, and it is not closed.";
    EXPECT_EQ(find_conflicts(*cfg).at(0).message, lead + "closes at 40 min" + tail);
    cfg->set({"settings", "block_behavior"}, "close_now");
    EXPECT_EQ(find_conflicts(*cfg).at(0).message, lead + "closes at 35 min" + tail);
    cfg->set({"settings", "block_warning_minutes"}, 2);
    cfg->set({"settings", "block_behavior"}, "warn_first");
    EXPECT_EQ(find_conflicts(*cfg).at(0).message, lead + "closes at 37 min" + tail);
    cfg->set({"settings", "block_behavior"}, "never_close");
    EXPECT_TRUE(find_conflicts(*cfg).empty());
    // Limited websites carry no close time.
    cfg->set({"settings", "block_behavior"}, "warn_first");
    cfg->set({"never_block", "websites"}, {"news.example"});
    cfg->set({"websites", "moderated"}, {"News.Example"});
    auto cs = find_conflicts(*cfg);
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[1].message,
              "You asked for news.example never to be blocked, but it has a time limit in Limited Websites. You "
              "still get a nudge at the limit, and it is not closed.");
}

TEST(RuleConflicts, PartsOfSitesBlockHoursAndSchedules) {
    TempConfig cfg;
    cfg->set({"websites", "blocked"}, {"video.example.com/shorts", "video.example.com", "other.com"});
    cfg->set({"never_block", "websites"}, {"example.com", "nothing.org"});
    auto cs = find_conflicts(*cfg);
    ASSERT_EQ(kinds(cs), (V{"never_vs_blocked", "part_inside_block"}));
    EXPECT_EQ(cs[0].message,
              "You asked for example.com never to be blocked, and video.example.com/shorts is in Blocked Websites. "
              "Never block wins, so that block does nothing until you remove it from one of the two.");
    EXPECT_EQ(cs[1].severity, "warning");
    EXPECT_EQ(cs[1].a.name, "video.example.com");
    EXPECT_EQ(cs[1].message, "All of video.example.com is already blocked, so blocking just video.example.com/shorts adds nothing.");
    cfg->set({"websites", "block_windows"},
             json{{"video.example.com", {{"enabled", true}, {"start", "09:00"}, {"end", "10:00"}}}});
    cfg->set({"websites", "blocked"}, {"video.example.com/shorts", "Video.Example.com"});
    // The whole site now has block hours (found under its lower-cased form): no warning.
    EXPECT_EQ(kinds(find_conflicts(*cfg)), V{"never_vs_blocked"});

    TempConfig c2;
    c2->set({"apps", "blocked"}, {"slack", "vlc", "zoom"});
    c2->set({"apps", "block_windows"}, json{{"zoom", {{"enabled", true}, {"start", "09:00"}, {"end", "10:00"}}}});
    c2->set({"apps", "moderated"}, {"slack", "zoom"});
    c2->set({"apps", "fullscreen_only"}, {"VLC.exe"});
    c2->set({"schedules"}, {json{{"start_time", "09:00"}, {"end_time", "17:00"}, {"apps_blocked", {"slack", " "}}},
                            json{{"name", "Off"}, {"enabled", false}, {"apps_blocked", {"vlc"}}}});
    cs = find_conflicts(*c2);
    ASSERT_EQ(kinds(cs), (V{"blocked_and_limited", "blocked_and_fullscreen", "schedule_repeats_block"}));
    EXPECT_EQ(cs[0].message, "Slack is blocked outright and also has a time limit. The block happens first, so the limit never runs.");
    EXPECT_EQ(cs[1].message, "VLC is blocked whenever it runs, so \"Only nudge when fullscreen\" never applies to it.");
    EXPECT_EQ(cs[2].message,
              "Slack is already blocked all day, so a schedule (every day, 09:00 to 17:00) does not change anything.");
    EXPECT_EQ(summary(cs), "2 rules here fight another one.");
}

TEST(RuleConflicts, BlockHoursCountWheneverTheWindowIsInForceForSomeHours) {
    // The in-force test reads any true-ish "enabled" as a window with hours; the
    // finder must agree, or it says "blocked outright" about a part-time block.
    TempConfig cfg;
    const json hours = {{"enabled", 1}, {"start", "09:00"}, {"end", "10:00"}};
    ASSERT_FALSE(block_windows::window_is_open(hours, test::monday_at(12, 0)));
    cfg->set({"apps", "blocked"}, {"zoom"});
    cfg->set({"apps", "block_windows"}, json{{"zoom", hours}});
    cfg->set({"apps", "moderated"}, {"zoom"});
    EXPECT_TRUE(find_conflicts(*cfg).empty());
    cfg->set({"apps", "block_windows"}, json{{"zoom", {{"enabled", 0}, {"start", "09:00"}, {"end", "10:00"}}}});
    EXPECT_EQ(kinds(find_conflicts(*cfg)), V{"blocked_and_limited"});
}

TEST(RuleConflicts, OrderAndSummaryWording) {
    TempConfig cfg;
    cfg->set({"apps", "blocked"}, {"b", "a"});
    cfg->set({"never_block", "apps"}, {"b"});
    cfg->set({"schedules"}, json::array({json{{"name", std::string(70, 'n')},
                                              {"days", {"monday", "friday"}},
                                              {"start_time", "08:00"},
                                              {"apps_blocked", {"a", "b", "c"}}}}));
    cfg->set({"never_block", "websites"}, {"c"});
    auto cs = find_conflicts(*cfg);
    ASSERT_EQ(kinds(cs), (V{"never_vs_blocked", "never_vs_schedule", "never_vs_schedule", "schedule_repeats_block",
                            "schedule_repeats_block"}));
    EXPECT_EQ(cs[1].a.name, "b");
    EXPECT_EQ(cs[2].a.name, "c");
    EXPECT_EQ(cs[3].a.name, "a");
    std::string detail(60, 'n');
    detail += " (monday, friday, 08:00 to ?)";
    EXPECT_EQ(cs[3].b.detail, detail);
    EXPECT_EQ(summary(cs), "3 rules here fight another one.");
    std::vector<Conflict> warnings(cs.begin() + 3, cs.end());
    EXPECT_EQ(summary(warnings), "2 rules here do nothing.");
    warnings.pop_back();
    EXPECT_EQ(summary(warnings), "1 rule here does nothing.");
    EXPECT_EQ(summary({}), "");
}

TEST(RuleConflicts, OddStoredShapesStaySilent) {
    TempConfig cfg;
    cfg->set({"apps"}, "not a section");
    cfg->set({"websites", "blocked"}, 5);
    cfg->set({"schedules"}, {1, "x", json()});
    cfg->set({"never_block"}, json{{"apps", {json(), 3, "  "}}});
    EXPECT_TRUE(find_conflicts(*cfg).empty());
    EXPECT_FALSE(never_blocked(*cfg, "anything"));
}
