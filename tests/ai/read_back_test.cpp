#include <gtest/gtest.h>

#include "ai/companion_rules.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "monitor/browser_seam.h"

namespace orvane::companion_rules {
namespace {

class Registry final : public LocalClientRegistry {
public:
    explicit Registry(std::vector<LocalClient> clients, bool throws = false) : clients_(std::move(clients)), throws_(throws) {}
    std::map<std::string, std::string> browser_characters() override { return {}; }
    std::vector<LocalClient> browser_clients() override {
        if (throws_) throw 42;  // not even a standard exception
        return clients_;
    }

private:
    std::vector<LocalClient> clients_;
    bool throws_;
};

// Services whose registry knows just these browsers (or cannot be read).
BrowserServices knowing(std::vector<LocalClient> clients, bool throws = false) {
    BrowserServices s;
    auto registry = std::make_shared<Registry>(std::move(clients), throws);
    s.get_registry = [registry](ConfigManager&) { return registry; };
    return with_defaults(std::move(s));
}

class ReadBackTest : public ::testing::Test {
protected:
    ReadBackTest() : scoped_(clk_) {
        clk_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0)));
        settings::apps_blocked.set(config, json::array({"steam"}));
        settings::categories_blocked.set(config, json::array({"video_games"}));
        settings::apps_thresholds.set(config, {{"steam", {{"warn_min", 20}}}});
        settings::apps_block_windows.set(config, {{"steam", {{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}}}});
        settings::websites_blocked.set(config, json::array({"reddit.com"}));
        settings::websites_block_windows.set(config,
                                             {{"reddit.com", {{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}}}});
        settings::triggered_nudges.set(config, json::array({{{"id", "abc12345"}, {"match", "discord"}, {"show_as", "nudge"}}}));
        settings::schedules.set(config, json::array({{{"id", "s-1"}, {"name", "Evenings"}}}));
    }

    std::vector<std::string> lines(const std::string& block) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t nl; (nl = block.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(block.substr(start, nl - start));
        out.push_back(block.substr(start));
        return out;
    }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
    BrowserServices browsers = with_defaults({});
};

TEST_F(ReadBackTest, OneSentencePerKindOfChange) {
    const json window = {{"enabled", true}, {"start", "09:00"}, {"end", "11:00"}};
    struct Case {
        json change;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {{{"action", "add_blocked_app"}, {"value", "vlc.exe"}},
         "Blocking the app VLC didn't go through. It isn't on your blocked apps."},
        {{{"action", "add_moderated_app"}, {"value", "discord"}},
         "Limiting the app Discord didn't go through. It isn't on your limited apps."},
        {{{"action", "add_blocked_website"}, {"value", "youtube.com/shorts"}, {"_part_of_site", "youtube.com"}},
         "Blocking the website youtube.com/shorts didn't go through. One part of a site is blocked by Orvane's browser "
         "extension, and none of your browsers has it connected, so youtube.com was left as it was."},
        {{{"action", "add_moderated_website"}, {"value", "youtube.com/shorts"}, {"_part_of_site", "youtube.com"}},
         "Limiting the website youtube.com/shorts didn't go through. Only a whole site can be limited, not one part "
         "of it, so youtube.com was left as it was."},
        {{{"action", "add_blocked_website"}, {"value", "a.com/b"}, {"_part_of_site", "a.com"}, {"_part_why", "Not now."}},
         "Blocking the website a.com/b didn't go through. Not now."},
        {{{"action", "remove_blocked_app"}, {"value", "Steam.exe"}},
         "Unblocking the app Steam didn't go through. It is still on your blocked apps."},
        {{{"action", "remove_blocked_website"}, {"value", "example.org"}, {"_removed", 0}},
         "Unblocking the website example.org didn't go through. It wasn't on your blocked websites, so nothing "
         "changed there."},
        {{{"action", "remove_moderated_website"}}, "That change didn't go through. No name came with it."},
        {{{"action", "block_category"}, {"value", "news"}},
         "Blocking the news category didn't go through. That isn't one of the categories."},
        {{{"action", "unblock_category"}, {"category", "games"}},
         "Unblocking the games category didn't go through. Your categories didn't change."},
        {{{"action", "set_fullscreen_only"}, {"app", "VLC"}},
         "Nudging you about VLC only when fullscreen didn't go through. The fullscreen list didn't change."},
        {{{"action", "clear_fullscreen_only"}},
         "Nudging you about it in a window too didn't go through. No name came with it."},
        {{{"action", "set_setting"}, {"value", 1}}, "Changing a setting didn't go through. It had no usable value."},
        {{{"action", "set_setting"}, {"key", "my_token"}, {"value", "x"}},
         "Changing my token didn't go through. That one is only yours to change, in Settings."},
        {{{"action", "set_setting"}, {"key", "theme"}, {"value", "light"}},
         "Changing theme didn't go through. It is still set the way it was."},
        {{{"action", "set_app_threshold"}, {"warn_min", 5}},
         "The time limit on that app didn't go through. No app came with it."},
        {{{"action", "set_app_threshold"}, {"app", "Steam"}, {"warn_min", "ten"}},
         "The time limit on Steam didn't go through. The minutes weren't a number."},
        {{{"action", "set_app_threshold"}, {"app", "steam"}, {"warn_min", 20}, {"hard_min", 30}},
         "The time limit on Steam didn't go through. The saved limit is different."},
        {{{"action", "clear_app_threshold"}, {"app", "steam"}},
         "Clearing the time limit on Steam didn't go through. It still has its own limit."},
        {{{"action", "add_triggered_nudge"}, {"match", "discord"}, {"show_as", "notification"}},
         "A notification when you open Discord didn't go through. It wasn't saved."},
        {{{"action", "add_triggered_nudge"}, {"match", "slack"}, {"every", 30}, {"_trigger_id", "ffff0000"}},
         "A notification every 30 min on Slack didn't go through. It isn't in your saved ones."},
        {{{"action", "add_triggered_nudge"}, {"match", "discord"}, {"show_as", "notification"}, {"_trigger_id", "abc12345"}},
         "A notification when you open Discord didn't go through. It was saved as a nudge instead."},
        {{{"action", "clear_triggered_nudges"}},
         "Clearing your notifications and nudges on apps and sites didn't go through. Some are still set."},
        {{{"action", "add_schedule"}, {"schedule", {{"name", " Work hours "}}}},
         "The schedule Work hours didn't go through. A schedule needs days, a start time before its end time on the "
         "same day, and something to block or limit, so it wasn't saved."},
        {{{"action", "add_schedule"}, {"schedule", {{"name", "Work"}}}, {"_schedule_why", kScheduleWholeSitesOnly}},
         std::string("The schedule Work didn't go through. ") + kScheduleWholeSitesOnly},
        {{{"action", "add_schedule"}, {"schedule", {{"name", "Work"}}}, {"_schedule_id", "s-9"}},
         "The schedule Work didn't go through. It isn't in your schedules."},
        {{{"action", "remove_schedule"}, {"name", "evenings"}},
         "Removing the schedule evenings didn't go through. It is still there."},
        {{{"action", "remove_schedule"}, {"value", "Gone"}, {"_removed", 0}},
         "Removing the schedule Gone didn't go through. There wasn't a schedule by that name."},
        {{{"action", "set_rule_window"}, {"value", "reddit.com"}, {"_window_why", WHY_NO_RULE_KIND}},
         std::string("The hours on reddit.com didn't go through. ") + WHY_NO_RULE_KIND},
        {{{"action", "set_rule_window"}, {"value", "reddit.com"}},
         "The hours on reddit.com didn't go through. It didn't say which rule."},
        {{{"action", "set_rule_window"}, {"_rule", "blocked_app"}, {"_name", "vlc"}, {"_window", nullptr},
          {"_window_why", kHoursReplacedLater}},
         std::string("The hours on VLC didn't go through. ") + kHoursReplacedLater},
        {{{"action", "set_rule_window"}, {"_rule", "blocked_app"}, {"_name", "vlc"}, {"_window", nullptr}},
         "The hours on VLC didn't go through. They weren't saved."},
        {{{"action", "set_rule_window"}, {"_rule", "blocked_website"}, {"_name", "x.com"}, {"_window", window}},
         "The hours on x.com didn't go through. x.com isn't on your blocked websites."},
        {{{"action", "set_rule_window"}, {"_rule", "blocked_app"}, {"_name", "steam"}, {"_window", window}},
         "The hours on Steam didn't go through. The saved hours are different."},
        {{{"action", "clear_rule_window"}, {"_rule", "blocked_app"}, {"_name", "steam"}},
         "Taking the hours off Steam didn't go through. It still has hours set."},
        {{{"action", "let_go_tasks"}, {"match", "Invoice"}, {"_phrase", "invoice"}, {"_cleared", 0}},
         "Letting go of the tasks that say \"invoice\" didn't go through. Nothing waiting from earlier days says that."},
        {{{"action", "remove_tasks"}, {"match", "x"}},
         "Removing the tasks that say \"x\" didn't go through. Nothing unfinished on today's list says that."},
        {{{"action", "remove_tasks"}, {"match", "x"}, {"_why", "Say yes first."}},
         "Removing the tasks that say \"x\" didn't go through. Say yes first."},
        {{{"action", "hold_block"}, {"app", "steam"}, {"_hold_minutes", 0}},
         "Holding the block on Steam didn't go through. Nothing is held."},
        // Changes that landed, and actions this does not check.
        {{{"action", "add_blocked_app"}, {"value", "Steam.EXE"}}, ""},
        {{{"action", "set_setting"}, {"key", "theme"}, {"value", "dark"}}, ""},
        {{{"action", "set_rule_window"}, {"_rule", "blocked_app"}, {"_name", "steam"},
          {"_window", {{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}}}},
         ""},
        {{{"action", "hold_block"}, {"app", "steam"}, {"_hold_minutes", 60}}, ""},
        {{{"action", "add_task"}, {"title", "Write"}}, ""},
        {json::array(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(did_not_land(&config, browsers, c.change), c.sentence) << c.change.dump();
        const ReadBack r = read_back(&config, browsers, c.change);
        EXPECT_EQ(r.landing, c.sentence.empty() ? Landing::Landed : Landing::NotLanded);
        EXPECT_EQ(r.sentence, c.sentence);
    }
    EXPECT_EQ(did_not_land(nullptr, browsers, {{"action", "add_blocked_app"}, {"value", "vlc"}}), "");
}

TEST_F(ReadBackTest, AReadBackThatFailsIsToldAsNotChecked) {
    browsers = knowing({}, /*throws=*/true);
    const json change = {{"action", "add_blocked_website"}, {"value", "youtube.com/shorts"}, {"_part_of_site", "youtube.com"}};
    const ReadBack r = read_back(&config, browsers, change);
    EXPECT_EQ(r.landing, Landing::Unchecked);
    EXPECT_EQ(r.sentence, "Blocking the website youtube.com/shorts couldn't be checked.");
}

TEST_F(ReadBackTest, RulesBlockLineByLine) {
    browsers = knowing({{true, true, "Chrome", "0.8.1"}, {true, true, "Edge", "0.7.9"},
                        {false, true, "Firefox", "0.9.0"}, {true, false, "Opera", "0.9.0"}});
    settings::apps_moderated.set(config, json::array({"Discord", "zoom"}));
    settings::apps_thresholds.set(config, {{"discord", {{"warn_min", 30}}}});
    settings::websites_moderated.set(config, json::array({"news.com"}));
    settings::apps_fullscreen_only.set(config, json::array({"vlc"}));
    settings::never_block_apps.set(config, json::array({"code"}));
    settings::never_block_websites.set(config, json::array({"docs.com"}));
    settings::schedules.set(config, json::array({{{"name", "Work hours"},
                                                  {"enabled", false},
                                                  {"days", {"monday", "friday"}},
                                                  {"start_time", "09:00"},
                                                  {"apps_blocked", {"steam"}},
                                                  {"websites_moderated", {"news.com", "x.com"}}},
                                                 {{"name", ""}}}));
    settings::triggered_nudges.set(config, json::array({{{"match", "discord"}, {"show_as", "nudge"}, {"once", false}},
                                                        {{"match", "slack"}, {"every", 30}},
                                                        {{"match", ""}, {"when", "leave"}, {"style", "full"}},
                                                        {{"mode", "pin"}, {"show_as", "notification"}}}));
    settings::default_nudge_style.set(config, "overlay");
    settings::block_behavior.set(config, "warn_first");
    settings::block_warning_minutes.set(config, 2);
    settings::websites_block_windows.set(
        config, {{"reddit.com", {{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}, {"on", "2025-01-07"}}}});

    const std::vector<std::string> expected = {
        "THEIR RULES RIGHT NOW (read from their settings just now; names and numbers only):",
        "- Blocked apps: steam (only 10:00 to 12:00)",
        "- Blocked websites: reddit.com (finished, it ran on 2025-01-07)",
        "- Blocking one part of a site (youtube.com/shorts): possible, only in Chrome, not yet in Edge, because "
        "Orvane's browser extension does it; say where it works when you set one",
        "- Limited apps (a heads up, then closed at the limit): Discord (heads up at 30 min, closed at 35 min), zoom "
        "(their default limits)",
        "- Default limits for a limited app: heads up at 5 min, closed at 10 min",
        "- Limited websites (with the browser extension, mentioned in the browser after 20 min on one in a day; never "
        "closed): news.com",
        "- Blocked categories: video_games",
        "- Nudged only when fullscreen: vlc",
        "- Schedules: \"Work hours\" (monday, friday, 09:00 to ?, switched off): blocks apps steam; limits websites "
        "news.com, x.com, \"Unnamed\" (no days, ? to ?)",
        "- Never block these, whatever any other rule says: code, docs.com",
        "- Notifications and nudges on apps and sites: nudge when they open discord, every time, notification every 30 "
        "min on slack, nudge when they drift off ?, notification if they leave a window they pinned",
        "- Default for a new notification or nudge: nudge (their own choice)",
        "- What a block does: warns first, then closes it 2 min after the warning; waits for a pause in a game (up to "
        "45 min)",
        "Check these before changing anything.  Never add what is already there.  If they ask to remove or change "
        "something that is not on these lists, say so plainly instead of guessing at a name.  If they ask to block or "
        "limit something on the never block list, say that it is on that list and ask whether to take it off first, "
        "rather than setting a rule that will not run.",
    };
    EXPECT_EQ(lines(prompt_block(&config, browsers)), expected);
    EXPECT_EQ(prompt_block(nullptr, browsers), "");
}

TEST_F(ReadBackTest, RulesBlockCapsListsAndSaysWhenNothingIsChosen) {
    json many = json::array();
    for (int i = 1; i <= 35; ++i) many.push_back("app" + std::to_string(i));
    settings::apps_blocked.set(config, many);
    settings::triggered_nudges.set(config, json::array());
    settings::block_behavior.set(config, "never_close");
    settings::block_wait_for_game_break.set(config, false);
    const std::vector<std::string> got = lines(prompt_block(&config, browsers));
    ASSERT_GE(got.size(), 15u);
    EXPECT_TRUE(got[1].ends_with(", app29, app30 and 5 more")) << got[1];
    EXPECT_EQ(got[1].find("app31"), std::string::npos);
    EXPECT_EQ(got[3], "- Blocking one part of a site (youtube.com/shorts): not possible right now; it is done by "
                      "Orvane's browser extension, and none of your browsers has it connected");
    EXPECT_EQ(got[7], "- Blocked categories: video_games");
    EXPECT_EQ(got[11], "- Notifications and nudges on apps and sites: none");
    EXPECT_EQ(got[12], "- Default for a new notification or nudge: not chosen, so ask which one they want");
    EXPECT_EQ(got[13], "- What a block does: never closes anything or cuts a site off, just shows the block card as a "
                       "nudge; does not wait for a pause in a game");
}

}  // namespace
}  // namespace orvane::companion_rules
