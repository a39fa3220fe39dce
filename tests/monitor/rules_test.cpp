#include <gtest/gtest.h>

#include "core/clock.h"
#include "monitor/rules.h"
#include "monitor_test_util.h"

using namespace orvane;
using namespace orvane::rules;
using orvane::test::monday_at;
using orvane::test::TempConfig;

namespace {
json schedule(const char* name, json days, const char* start, const char* end, json apps, json sites = json::array()) {
    return {{"name", name},   {"days", std::move(days)}, {"start_time", start},
            {"end_time", end}, {"apps_blocked", std::move(apps)}, {"websites_blocked", std::move(sites)}};
}
}  // namespace

TEST(Scheduler, SchedulesAddRulesOnlyWithinTheirDayAndHours) {
    TempConfig cfg;
    cfg->set({"apps", "blocked"}, {"steam"});
    cfg->set({"schedules"},
             {schedule("Work", {"monday", "tuesday", "wednesday", "thursday", "friday"}, "09:00", "17:00",
                       {"discord", "steam"}, {"news.example"}),
              schedule("Night", {"monday", "tuesday"}, "22:00", "06:00", {"vlc"}),
              json{{"name", "Off"}, {"enabled", false}, {"days", {"tuesday"}}, {"apps_blocked", {"slack"}}},
              json{{"days", {"tuesday"}}, {"end_time", "12:00"}, {"apps_moderated", {"code"}}}});
    Scheduler s(*cfg);
    const auto tue_noon = s.get_active_rules(monday_at(12, 0, 1));
    EXPECT_EQ(tue_noon.apps_blocked, (std::vector<std::string>{"steam", "discord"}));
    EXPECT_EQ(tue_noon.websites_blocked, (std::vector<std::string>{"news.example"}));
    EXPECT_EQ(tue_noon.apps_moderated, (std::vector<std::string>{"code"}));  // 00:00 to 12:00, end inclusive
    EXPECT_EQ(s.get_active_schedule_names(monday_at(12, 0, 1)), (std::vector<std::string>{"Work", "Unnamed"}));

    const auto sat = s.get_active_rules(monday_at(12, 0, 5));
    EXPECT_EQ(sat.apps_blocked, (std::vector<std::string>{"steam"}));
    EXPECT_TRUE(s.get_active_rules(monday_at(23, 0)).apps_moderated.empty());
    EXPECT_EQ(s.get_active_rules(monday_at(23, 0)).apps_blocked, (std::vector<std::string>{"steam"}));  // no overnight
    EXPECT_TRUE(s.get_active_rules(monday_at(12, 1, 1)).apps_moderated.empty());
}

TEST(RuleMatching, PatternsMatchWithoutExeOnEitherSide) {
    const struct { const char* app; std::vector<std::string> patterns; std::optional<std::string> match; } cases[] = {
        {"steamwebhelper.exe", {"Steam.exe"}, "steam"},
        {"steamwebhelper", {" STEAM "}, "steam"},  // a Linux process name
        {"Discord.exe", {"slack", "discord"}, "discord"},
        {"code", {"", ".exe", "vscode"}, std::nullopt},
        {"", {"steam"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(match_app(c.app, c.patterns), c.match) << c.app;
}

TEST(RuleMatching, HoursAreKeyedByTheRuleEntryThatMatched) {
    TempConfig cfg;
    const json closed = {{"enabled", true}, {"start", "01:00"}, {"end", "02:00"}};
    const json open = {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}};
    // The hours of "Steam.exe" are stored under the entry; the process in front is steamwebhelper.exe.
    cfg->set({"apps", "block_windows"}, json{{"Steam.exe", closed}, {"web", open}});
    const std::vector<std::string> blocked = {"Steam.exe", "web"};
    const auto m = active_blocked_match(*cfg, "steamwebhelper.exe", blocked, monday_at(12, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pattern, "web");
    EXPECT_EQ(m->entry, "web");
    EXPECT_EQ(active_blocked_match(*cfg, "steamwebhelper.exe", blocked, monday_at(1, 30))->entry, "Steam.exe");
    // Lower-cased lists (as the tick builds them) still find hours stored under the original entry's forms.
    cfg->set({"apps", "moderate_windows"}, json{{"discord", closed}});
    EXPECT_FALSE(active_moderated_match(*cfg, "Discord.exe", {"discord.exe"}, monday_at(12, 0)));
    EXPECT_TRUE(active_moderated_match(*cfg, "Discord.exe", {"discord.exe"}, monday_at(1, 30)));
}

TEST(RuleMatching, LimitsComeFromTheMatchedRule) {
    TempConfig cfg;
    cfg->set({"apps", "thresholds"}, json{{"discord", {{"warn_min", 30}}}, {"Game.EXE", {{"hard_min", 20}}}});
    const auto d = limits_for(*cfg, "discord");
    EXPECT_EQ(d.warn, 30);
    EXPECT_EQ(d.hard, 35);
    EXPECT_TRUE(d.adjusted);
    const auto g = limits_for(*cfg, "Game.EXE");
    EXPECT_EQ(g.warn, 5);
    EXPECT_EQ(g.hard, 20);
    cfg->set({"settings", "warn_after_minutes"}, 7);
    cfg->set({"settings", "hard_block_after_minutes"}, 12);
    const auto other = limits_for(*cfg, "slack");
    EXPECT_EQ(other.warn, 7);
    EXPECT_EQ(other.hard, 12);
    EXPECT_FALSE(other.adjusted);
}

TEST(RuleMatching, FullscreenOnlyAndCategoriesShapeTheTickLists) {
    TempConfig cfg;
    cfg->set({"apps", "fullscreen_only"}, {"VLC"});
    EXPECT_TRUE(is_fullscreen_exempt(*cfg, "vlc.exe", false));
    EXPECT_FALSE(is_fullscreen_exempt(*cfg, "vlc.exe", true));
    EXPECT_FALSE(is_fullscreen_exempt(*cfg, "mpv", false));

    cfg->set({"apps", "blocked"}, {"Foo.EXE"});
    cfg->set({"apps", "moderated"}, {"Discord"});
    cfg->set({"categories", "blocked"}, {"video_games", "shopping", "nope"});
    cfg->set({"categories", "block_windows"},
             json{{"shopping", {{"enabled", true}, {"start", "09:00"}, {"end", "10:00"}}}});
    EXPECT_EQ(active_blocked_categories(*cfg, monday_at(12, 0)), (std::vector<std::string>{"video_games", "nope"}));
    const auto lists = tick_lists(*cfg, monday_at(12, 0));
    ASSERT_EQ(lists.blocked.size(), 17u);
    EXPECT_EQ(lists.blocked[1], "steam");
    EXPECT_EQ(lists.limited, (std::vector<std::string>{"Discord"}));

    // Hours and limits stored under the entry as the person wrote it are found through the tick's lists.
    cfg->set({"apps", "block_windows"}, json{{"Foo.EXE", {{"enabled", true}, {"start", "09:00"}, {"end", "10:00"}}}});
    cfg->set({"apps", "thresholds"}, json{{"Discord", {{"warn_min", 20}}}});
    EXPECT_FALSE(active_blocked_match(*cfg, "foo.exe", tick_lists(*cfg, monday_at(12, 0)).blocked, monday_at(12, 0)));
    EXPECT_TRUE(active_blocked_match(*cfg, "foo.exe", tick_lists(*cfg, monday_at(9, 30)).blocked, monday_at(9, 30)));
    const auto m = active_moderated_match(*cfg, "discord.exe", lists.limited, monday_at(12, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(limits_for(*cfg, m->entry).warn, 20);
}
