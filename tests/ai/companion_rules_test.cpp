#include "ai/companion_rules.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "monitor/browser_seam.h"

namespace orvane::companion_rules {
namespace {

const QDate kToday(2025, 1, 8);  // a Wednesday

class RulesTest : public ::testing::Test {
protected:
    RulesTest() : scoped_(clk_) { clk_.set_local(QDateTime(kToday, QTime(9, 0))); }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
};

TEST(SiteAndPath, SplitsATypedAddress) {
    struct Case {
        const char* typed;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"https://www.YouTube.com//Shorts///abc?x=1#top", "youtube.com", "/shorts/abc"},
        {"http://www.example.com/", "example.com", ""},
        {"  reddit.com  ", "reddit.com", ""},
        {"example.com/a b", "example.com", "/a%20b"},
        {"example.com?q=1", "example.com", ""},
    };
    for (const Case& c : cases) {
        const auto [host, path] = site_and_path(c.typed);
        EXPECT_EQ(host, c.host) << c.typed;
        EXPECT_EQ(path, c.path) << c.typed;
    }
}

TEST(RuleNames, SameRuleByNormalFormNeverBySubstring) {
    EXPECT_TRUE(same_rule_name("Steam.exe", "steam"));
    EXPECT_TRUE(same_rule_name("https://www.reddit.com/", "reddit.com"));
    EXPECT_FALSE(same_rule_name("steam", "steamwebhelper"));
    EXPECT_FALSE(same_rule_name("", ""));
    EXPECT_FALSE(same_rule_name(".exe", ""));
}

TEST(RuleNames, AliasesForRulesAndCategories) {
    EXPECT_EQ(resolve_window_rule(json("Blocked Site")), "blocked_website");
    EXPECT_EQ(resolve_window_rule(json("time-limit")), "moderated_app");
    EXPECT_EQ(resolve_window_rule(json("category")), "category");
    EXPECT_EQ(resolve_window_rule(json("moderated_website")), std::nullopt);
    EXPECT_EQ(resolve_category(json("Games")), "video_games");
    EXPECT_EQ(resolve_category(json("adult content")), "adult");
    EXPECT_EQ(resolve_category(json("shopping")), "shopping");
    EXPECT_EQ(resolve_category(json("news")), std::nullopt);
}

TEST(ClockTimes, ReadsWhatPeopleWrite) {
    struct Case {
        const char* written;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"2:30 p.m.", "14:30"}, {"12am", "00:00"}, {"12 PM", "12:00"}, {"24:00", "00:00"}, {"9", "09:00"},
        {"noon", "12:00"},      {"midnight", "00:00"}, {"13pm", std::nullopt}, {"0am", std::nullopt},
        {"24:30", std::nullopt}, {"7:5", std::nullopt}, {"", std::nullopt},     {"later", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_clock(json(c.written)), c.read) << c.written;
}

TEST(Windows, NormalisedOrRefusedWithItsSentence) {
    struct Case {
        json change;
        json window;  // null when refused
        const char* why;
    };
    const Case cases[] = {
        {{{"start", "10"}}, nullptr, WHY_BAD_TIMES},
        {{{"on", "tomorrow"}}, {{"enabled", true}, {"start", "00:00"}, {"end", "00:00"}, {"on", "2025-01-09"}}, ""},
        {{{"days", "weekdays weekend"}}, nullptr, WHY_WHOLE_DAY},
        {{{"days", json::array({"weekdays", "weekends"})}, {"start", "9am"}, {"end", "5pm"}},
         {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}, ""},
        {{{"days", "mon, weds. fri"}, {"start_time", "23:00"}, {"end_time", "1am"}},
         {{"enabled", true}, {"start", "23:00"}, {"end", "01:00"}, {"days", {"monday", "wednesday", "friday"}}}, ""},
        {{{"date", "2025-01-07"}, {"start", "1"}, {"end", "2"}}, nullptr, WHY_PAST_DATE},
        {{{"on", "someday"}}, nullptr, WHY_BAD_DATE},
        {{{"days", "funday"}}, nullptr, WHY_BAD_DAYS},
        {json::array(), nullptr, WHY_NO_HOURS},
    };
    for (const Case& c : cases) {
        const auto [window, why] = normalize_window(c.change, kToday);
        EXPECT_EQ(window, c.window) << c.change.dump();
        EXPECT_EQ(why, c.why) << c.change.dump();
    }
}

TEST(Schedules, RefusedWhenTheyCouldNeverTurnOn) {
    const json night = {{"name", "Night"}, {"days", "weekdays"}, {"start_time", "17:00"}, {"end_time", "09:00"},
                        {"apps_blocked", "steam"}};
    EXPECT_EQ(normalize_schedule(night), std::nullopt);
    const json name_only = {{"name", "Focus"}, {"days", json::array({"monday"})}, {"start", "9"}, {"end", "17"}};
    EXPECT_EQ(normalize_schedule(name_only), std::nullopt);

    const json written = {{"days", "Sat sunday"}, {"start", " 9 "}, {"end_time", "12:30"},
                          {"websites_blocked", json::array({" reddit.com ", "", 7})}};
    const auto s = normalize_schedule(written);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->dump(), json({{"name", "Sat 09:00 to 12:30"},
                               {"enabled", true},
                               {"days", {"saturday", "sunday"}},
                               {"start_time", "09:00"},
                               {"end_time", "12:30"},
                               {"apps_blocked", json::array()},
                               {"apps_moderated", json::array()},
                               {"websites_blocked", {"reddit.com", "7"}},
                               {"websites_moderated", json::array()}})
                             .dump());
}

TEST(Changes, OldNotificationDefaultIsRewritten) {
    json old = {{"action", "set_setting"}, {"key", "default_nudge_style"}, {"value", "overlay"}};
    EXPECT_EQ(normalize_change(old), json({{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "nudge"}}));
    json word = {{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "Full Screen"}};
    EXPECT_EQ(normalize_change(word)["value"], "nudge");
    json unknown = {{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "loud"}};
    EXPECT_EQ(normalize_change(unknown)["value"], nullptr);
    json other = {{"action", "add_task"}, {"key", "default_show_as"}, {"value", "loud"}};
    EXPECT_EQ(normalize_change(other)["value"], "loud");
}

TEST(Changes, OnlyTheLastHoursForOneRuleStand) {
    const json changes = json::array({
        {{"action", "set_rule_window"}, {"rule", "site"}, {"value", "https://www.reddit.com/"}, {"start", "10"}, {"end", "12"}},
        {{"action", "set_rule_window"}, {"rule", "blocked_app"}, {"value", "reddit.com"}},
        {{"action", "set_rule_window"}, {"rule", "blocked_website"}, {"value", "Reddit.com"}, {"start", "13"}, {"end", "15"}},
        {{"action", "set_rule_window"}, {"rule", "category"}, {"value", "games"}},
        {{"action", "set_rule_window"}, {"rule", "category"}, {"value", "video_games"}},
    });
    EXPECT_EQ(superseded_windows(changes), (std::set<std::size_t>{0, 3}));
}

TEST_F(RulesTest, HoursOnAnAppLandUnderTheNameOnItsList) {
    settings::apps_blocked.set(config, json::array({"steam"}));
    settings::apps_block_windows.set(config, {{"steam.exe", {{"enabled", true}, {"start", "01:00"}, {"end", "02:00"}}},
                                              {"steam", {{"enabled", true}, {"start", "03:00"}, {"end", "04:00"}}},
                                              {"steamwebhelper", {{"enabled", true}, {"start", "05:00"}, {"end", "06:00"}}}});
    json change = {{"action", "set_rule_window"}, {"rule", "app"}, {"value", "Steam.exe"}, {"start", "10am"}, {"end", "2pm"}};
    const json undo = window_inverse(config, change);
    apply_rule_window(config, no_browsers(), change, kToday);

    const json window = {{"enabled", true}, {"start", "10:00"}, {"end", "14:00"}};
    EXPECT_EQ(settings::apps_block_windows.get(config),
              json({{"steamwebhelper", {{"enabled", true}, {"start", "05:00"}, {"end", "06:00"}}}, {"steam", window}}));
    EXPECT_EQ(settings::apps_blocked.get(config), json::array({"steam"}));
    EXPECT_EQ(change["_rule"], "blocked_app");
    EXPECT_EQ(change["_name"], "steam");
    EXPECT_EQ(change["_window"], window);
    EXPECT_FALSE(change.contains("_added"));
    // The undo puts back the first old window it finds.
    EXPECT_EQ(undo, json::array({{{"action", "set_rule_window"}, {"rule", "blocked_app"}, {"value", "steam"},
                                  {"start", "01:00"}, {"end", "02:00"}}}));
    EXPECT_EQ(did_not_land(&config, no_browsers(), change), "");
}

TEST_F(RulesTest, HoursOnACategoryNotYetBlockedAddIt) {
    json change = {{"action", "set_rule_window"}, {"rule", "categories"}, {"value", "gaming"}, {"on", "today"}};
    EXPECT_EQ(window_inverse(config, change), json::array({{{"action", "unblock_category"}, {"value", "video_games"}}}));
    apply_rule_window(config, no_browsers(), change, kToday);
    EXPECT_EQ(change["_added"], true);
    EXPECT_EQ(settings::categories_blocked.get(config), json::array({"video_games"}));
    EXPECT_EQ(settings::categories_block_windows.get(config)["video_games"]["on"], "2025-01-08");
    EXPECT_EQ(window_label(change), "Block Video games all day today");
    EXPECT_EQ(window_label(change, true), "Blocked Video games all day today");
}

TEST_F(RulesTest, HoursRefusedSaveNothing) {
    struct Case {
        json change;
        const char* why;
    };
    const Case cases[] = {
        {{{"action", "set_rule_window"}, {"value", "steam"}}, WHY_NO_RULE_KIND},
        {{{"action", "set_rule_window"}, {"rule", "category"}, {"value", "news"}}, WHY_NOT_A_CATEGORY},
        {{{"action", "set_rule_window"}, {"rule", "app"}}, WHY_NO_NAME},
        {{{"action", "set_rule_window"}, {"rule", "app"}, {"value", "steam"}, {"start", "9"}}, WHY_BAD_TIMES},
        {{{"action", "set_rule_window"}, {"rule", "site"}, {"value", "my_site.com/x"}, {"start", "9"}, {"end", "10"}},
         "That isn't an address a browser can match, so my_site.com was left as it was."},
        {{{"action", "set_rule_window"}, {"rule", "site"}, {"value", "youtube.com/shorts"}, {"start", "9"}, {"end", "10"}},
         "One part of a site is blocked by Orvane's browser extension, and none of your browsers has it connected, so "
         "youtube.com was left as it was."},
    };
    for (Case c : cases) {
        apply_rule_window(config, no_browsers(), c.change, kToday);
        EXPECT_EQ(c.change["_window"], nullptr);
        EXPECT_EQ(c.change["_window_why"], c.why) << c.change.dump();
    }
    EXPECT_FALSE(settings::apps_blocked.is_stored(config) && !settings::apps_blocked.get(config).empty());
    EXPECT_FALSE(settings::websites_blocked.is_stored(config) && !settings::websites_blocked.get(config).empty());
    EXPECT_FALSE(settings::categories_blocked.is_stored(config) && !settings::categories_blocked.get(config).empty());
}

TEST_F(RulesTest, ClearingAndDroppingHours) {
    settings::websites_blocked.set(config, json::array({"reddit.com"}));
    settings::websites_block_windows.set(
        config, {{"reddit.com", {{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}, {"on", "2025-01-07"}}},
                 {"www.reddit.com", {{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}}}});
    // Adding a rule drops only the finished one-day window.
    EXPECT_EQ(drop_rule_windows(config, "add_blocked_website", json("reddit.com"), true, kToday), 1);
    EXPECT_EQ(settings::websites_block_windows.get(config).size(), 1u);

    json clear = {{"action", "clear_rule_window"}, {"rule", "site"}, {"value", "REDDIT.COM"}};
    // Before it is applied the card names the rule as written; the log names it as it stands on the list.
    EXPECT_EQ(window_label(clear), "Take the hours off REDDIT.COM");
    apply_rule_window(config, no_browsers(), clear, kToday);
    EXPECT_EQ(clear["_removed"], 1);
    EXPECT_EQ(settings::websites_block_windows.get(config), json::object());
    EXPECT_EQ(window_label(clear, true), "reddit.com is blocked all day again");
    EXPECT_EQ(did_not_land(&config, no_browsers(), clear), "");

    json again = clear;
    again.erase("_removed");
    apply_rule_window(config, no_browsers(), again, kToday);
    EXPECT_EQ(did_not_land(&config, no_browsers(), again),
              "Taking the hours off reddit.com didn't go through. It had no hours set, so nothing changed.");
    EXPECT_EQ(drop_rule_windows(config, "add_task", json("reddit.com")), 0);
}

TEST_F(RulesTest, InverseOfEachKind) {
    settings::apps_moderated.set(config, json::array({"Discord"}));
    settings::apps_moderate_windows.set(
        config, {{"discord", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", {"monday"}}}}});
    settings::apps_blocked.set(config, json::array({"steam"}));
    struct Case {
        json change;
        json undo;
    };
    const Case cases[] = {
        // Hours on a rule not on its list: the undo takes the rule off again.
        {{{"action", "set_rule_window"}, {"rule", "blocked_app"}, {"value", "vlc"}},
         json::array({{{"action", "remove_blocked_app"}, {"value", "vlc"}}})},
        {{{"action", "set_rule_window"}, {"rule", "site"}, {"value", "x.com"}},
         json::array({{{"action", "remove_blocked_website"}, {"value", "x.com"}}})},
        {{{"action", "set_rule_window"}, {"rule", "limit"}, {"value", "zoom"}},
         json::array({{{"action", "remove_moderated_app"}, {"value", "zoom"}}})},
        // On its list without hours: setting is undone by clearing; clearing needs nothing.
        {{{"action", "set_rule_window"}, {"rule", "app"}, {"value", "steam.exe"}},
         json::array({{{"action", "clear_rule_window"}, {"rule", "blocked_app"}, {"value", "steam"}}})},
        {{{"action", "clear_rule_window"}, {"rule", "app"}, {"value", "steam"}}, json::array()},
        // With hours: both put the old ones back.
        {{{"action", "clear_rule_window"}, {"rule", "moderated"}, {"value", "discord"}},
         json::array({{{"action", "set_rule_window"}, {"rule", "moderated_app"}, {"value", "Discord"},
                       {"start", "09:00"}, {"end", "17:00"}, {"days", {"monday"}}}})},
        // No rule or no name: no undo.
        {{{"action", "set_rule_window"}, {"value", "steam"}}, json::array()},
        {{{"action", "set_rule_window"}, {"rule", "category"}, {"value", "news"}}, json::array()},
    };
    for (const Case& c : cases) EXPECT_EQ(window_inverse(config, c.change), c.undo) << c.change.dump();
}

TEST_F(RulesTest, LabelsForCardsAndTheLog) {
    json limit = {{"action", "set_rule_window"}, {"rule", "moderated_app"}, {"value", "discord"},
                  {"start", "10"}, {"end", "14:00"}, {"on", "today"}};
    EXPECT_EQ(window_label(limit), "Limit Discord only 10:00 AM to 2:00 PM today");
    json every_monday = {{"action", "set_rule_window"}, {"rule", "site"}, {"value", "reddit.com"}, {"days", "monday"}};
    EXPECT_EQ(window_label(every_monday), "Block reddit.com on Mondays");
    json bad = {{"action", "set_rule_window"}, {"rule", "site"}, {"value", "reddit.com"}, {"start", "9"}};
    EXPECT_EQ(window_label(bad), "Set hours on reddit.com");
    json clear_limit = {{"action", "clear_rule_window"}, {"rule", "moderated_app"}, {"value", "discord"}};
    EXPECT_EQ(window_label(clear_limit, true), "Discord is limited whenever it is open again");
}

}  // namespace
}  // namespace orvane::companion_rules
