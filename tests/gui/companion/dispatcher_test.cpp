// The dispatcher end to end on a temporary configuration: every edge case
// of the list frame and of the rule and setting changes, with their exact
// sentences, the hosts file behind the real enforcer on the fake OS layer,
// and the real applied-changes log.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/clock.h"
#include "core/settings.h"
#include "dispatch_fixture.h"
#include "gui/companion_chat/companion/change_text.h"
#include "monitor/quieting.h"

namespace orvane::gui::companion::test {
namespace {

struct Case {
    const char* name;
    json before;  // {"section.key": value} written first
    json changes;
    std::vector<std::string> missed;
    std::string toast;  // the confirmation toast, "" for none
    json after;         // {"section.key": value} expected afterwards
    std::function<void(DispatchTest&, const ApplyResult&)> more = {};
};

// A value at "section.key" (or a top-level "key").
void put(ConfigManager& config, const std::string& dotted, const json& v) {
    config.update([&](json& tree) {
        const auto dot = dotted.find('.');
        if (dot == std::string::npos) tree[dotted] = v;
        else tree[dotted.substr(0, dot)][dotted.substr(dot + 1)] = v;
    });
}
json at(const ConfigManager& config, const std::string& dotted) {
    const auto dot = dotted.find('.');
    if (dot == std::string::npos) return config.get({dotted}, json());
    const std::string section = dotted.substr(0, dot), key = dotted.substr(dot + 1);
    return config.get({section, key}, json());
}

class Dispatcher : public DispatchTest {
protected:
    void run_case(const Case& c) {
        SCOPED_TRACE(c.name);
        for (auto it = c.before.begin(); it != c.before.end(); ++it) put(config, it.key(), it.value());
        success.clear();
        errors.clear();
        const ApplyResult r = apply(c.changes);
        EXPECT_EQ(r.missed, c.missed);
        EXPECT_EQ(d.last_ai_apply_missed(), json(c.missed));
        if (c.toast.empty()) EXPECT_TRUE(success.empty()) << success.front();
        else EXPECT_EQ(success, std::vector<std::string>{c.toast});
        for (auto it = c.after.begin(); it != c.after.end(); ++it)
            EXPECT_EQ(at(config, it.key()), it.value()) << it.key();
        if (c.more) c.more(*this, r);
    }
};

const json kRemovedTwoWays = json::array({"news.example"});

TEST_F(Dispatcher, RuleAndSettingChangesAsTheyLand) {
    const std::vector<Case> cases = {
        {"an empty list", json::object(), json::array(), {}, "", json::object(),
         [](DispatchTest& t, const ApplyResult& r) {
             EXPECT_TRUE(r.ok);
             EXPECT_TRUE(t.d.last_ai_apply_ok());
             EXPECT_TRUE(t.entries().empty());
             EXPECT_TRUE(t.errors.empty());
         }},
        {"an item that is no mapping is skipped",
         json::object(),
         json::array({"block steam", 7, {{"action", "add_blocked_app"}, {"value", "Steam"}}}),
         {},
         "\u2713 Steam is blocked.",
         {{"apps.blocked", {"Steam"}}},
         [](DispatchTest& t, const ApplyResult& r) {
             EXPECT_EQ(r.total, 1);
             ASSERT_EQ(t.entries().size(), 1u);
             EXPECT_EQ(t.entries()[0]["undo"], json::array({{{"action", "remove_blocked_app"}, {"value", "Steam"}}}));
         }},
        {"a website typed with scheme, www and slash lands as its bare host, in the hosts file at once",
         json::object(),
         json::array({{{"action", "add_blocked_website"}, {"value", "https://www.News.Example/"}}}),
         {},
         "\u2713 news.example is blocked.",
         {{"websites.blocked", {"news.example"}}},
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_NE(t.hosts_text().find("127.0.0.1 news.example"), std::string::npos);
             EXPECT_EQ(t.monitor->syncs, 1);
         }},
        {"adding Steam.exe while steam is blocked adds nothing and has no undo",
         {{"apps.blocked", {"steam"}}},
         json::array({{{"action", "add_blocked_app"}, {"value", "Steam.exe"}}}),
         {},
         "\u2713 Steam is blocked.",
         {{"apps.blocked", {"steam"}}},
         [](DispatchTest& t, const ApplyResult&) {
             ASSERT_EQ(t.entries().size(), 1u);
             EXPECT_EQ(t.entries()[0]["undo"], json::array()) << "Undo would take off the person's own rule";
         }},
        {"one part of a site without a capable browser is not saved",
         json::object(),
         json::array({{{"action", "add_blocked_website"}, {"value", "youtube.com/shorts"}}}),
         {"Blocking the website youtube.com/shorts didn't go through. One part of a site is blocked by Orvane's "
          "browser extension, and none of your browsers has it connected, so youtube.com was left as it was."},
         "",
         {{"websites.blocked", nullptr}}},
        {"one part of a site is never limited",
         json::object(),
         json::array({{{"action", "add_moderated_website"}, {"value", "youtube.com/shorts"}}}),
         {"Limiting the website youtube.com/shorts didn't go through. Only a whole site can be limited, not one part "
          "of it, so youtube.com was left as it was."},
         "",
         {{"websites.moderated", nullptr}}},
        {"a site written two ways goes whole, with its hours",
         {{"websites.blocked", {"www.news.example", "news.example", "other.example"}},
          {"websites.block_windows", {{"news.example", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}}}}},
         json::array({{{"action", "remove_blocked_website"}, {"value", "news.example"}}}),
         {},
         "\u2713 news.example is no longer blocked.",
         {{"websites.blocked", {"other.example"}}, {"websites.block_windows", json::object()}},
         [](DispatchTest& t, const ApplyResult&) {
             ASSERT_EQ(t.entries().size(), 1u);
             EXPECT_EQ(t.entries()[0]["undo"],
                       json::array({{{"action", "add_blocked_website"}, {"value", "news.example"}}}));
         }},
        {"removing a site that is not there misses, logged without undo",
         json::object(),
         json::array({{{"action", "remove_blocked_website"}, {"value", "nothere.example"}}}),
         {"Unblocking the website nothere.example didn't go through. It wasn't on your blocked websites, so nothing "
          "changed there."},
         "",
         json::object(),
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_EQ(t.errors, std::vector<std::string>{t.d.last_ai_apply_missed()[0].get<std::string>()});
             ASSERT_EQ(t.entries().size(), 1u);
             EXPECT_EQ(t.entries()[0]["summary"], t.d.last_ai_apply_missed()[0]);
             EXPECT_EQ(t.entries()[0]["undo"], json::array());
         }},
        {"a category word resolves; a word that is none changes nothing",
         json::object(),
         json::array({{{"action", "block_category"}, {"value", "gaming"}},
                      {{"action", "block_category"}, {"value", "cooking"}}}),
         {"Blocking the cooking category didn't go through. That isn't one of the categories."},
         "\u2713 Blocked category: gaming",
         {{"categories.blocked", {"video_games"}}},
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_EQ(t.entries()[0]["undo"],
                       json::array({{{"action", "unblock_category"}, {"key", "gaming"}}}));
         }},
        {"blocking a category that is blocked already has no undo",
         {{"categories.blocked", {"video_games"}}},
         json::array({{{"action", "block_category"}, {"category", "games"}}}),
         {},
         "\u2713 Blocked category: games",
         {{"categories.blocked", {"video_games"}}},
         [](DispatchTest& t, const ApplyResult&) { EXPECT_EQ(t.entries()[0]["undo"], json::array()); }},
        {"holds are kept between 1 and 240 minutes, 0 means an hour",
         json::object(),
         json::array({{{"action", "hold_block"}, {"app", "steam"}, {"minutes", 500}},
                      {{"action", "hold_block"}, {"value", "discord.exe"}, {"minutes", 0}}}),
         {},
         "\u2713 Done: Okay, I won't close or block Steam for the next 4 hours.; Okay, I won't close or block Discord "
         "for the next hour.",
         json::object(),
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_EQ(t.entries()[0]["undo"], json::array({{{"action", "release_block_hold"}, {"app", "steam"}}}));
             EXPECT_EQ(t.blocks->holds().size(), 2u);
         }},
        {"a schedule whose start is after its end is not saved",
         json::object(),
         json::array({{{"action", "add_schedule"},
                       {"schedule",
                        {{"name", "Evenings"}, {"days", "weekdays"}, {"start_time", "17:00"}, {"end_time", "09:00"},
                         {"apps_blocked", {"steam"}}}}}}),
         {"The schedule Evenings didn't go through. A schedule needs days, a start time before its end time on the "
          "same day, and something to block or limit, so it wasn't saved."},
         "",
         {{"schedules", nullptr}}},
        {"a schedule without a name is named by its first day and hours",
         json::object(),
         json::array({{{"action", "add_schedule"},
                       {"schedule",
                        {{"days", "weekdays"}, {"start_time", "09:00"}, {"end_time", "17:00"},
                         {"websites_blocked", {"news.example"}}}}}}),
         {},
         "\u2713 Added the schedule Unnamed",
         json::object(),
         [](DispatchTest& t, const ApplyResult&) {
             const json s = t.config.get({"schedules"}, json());
             ASSERT_EQ(s.size(), 1u);
             EXPECT_EQ(s[0]["name"], "Mon 09:00 to 17:00");
             EXPECT_EQ(s[0]["id"].get<std::string>().size(), 36u);
         }},
        {"two hours changes for one rule: only the later is saved",
         {{"apps.blocked", {"steam"}}},
         json::array({{{"action", "set_rule_window"}, {"rule", "app"}, {"value", "Steam"}, {"start", "9"},
                       {"end", "12"}},
                      {{"action", "set_rule_window"}, {"rule", "app"}, {"value", "steam.exe"}, {"start", "13:00"},
                       {"end", "17:00"}}}),
         {"The hours on Steam didn't go through. One rule holds one set of hours, and a later change in the same "
          "reply replaced these."},
         "\u2713 Blocked Steam only 1:00 PM to 5:00 PM",
         json::object(),
         [](DispatchTest& t, const ApplyResult&) {
             const json w = t.config.get({"apps", "block_windows"}, json());
             ASSERT_TRUE(w.contains("steam"));
             EXPECT_EQ(w["steam"]["start"], "13:00");
             EXPECT_EQ(t.entries()[0]["undo"], json::array());
         }},
        {"the api key is never the companion's",
         {{"api_key", "sk-mine"}},
         json::array({{{"action", "set_setting"}, {"key", "api_key"}, {"value", "sk-theirs"}}}),
         {"Changing api key didn't go through. That one is only yours to change, in Settings."},
         "",
         {{"api_key", "sk-mine"}}},
        {"the default for apps and sites takes its words",
         json::object(),
         json::array({{{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "banner"}}}),
         {},
         "",
         {{"settings.default_show_as", "notification"}},
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_EQ(t.entries()[0]["summary"], "Notifications are now the default for apps and sites");
         }},
        {"a default that is neither kind is not saved",
         json::object(),
         json::array({{{"action", "set_setting"}, {"key", "default_nudge_style"}, {"value", "sideways"}},
                      {{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "sideways"}}}),
         {"Changing default show as didn't go through. It had no usable value."},
         "",
         {{"settings.default_show_as", "notification"}}},
        {"the monitor's cadence and values out of range are refused",
         {{"settings.warn_after_minutes", 5}},
         json::array({{{"action", "set_setting"}, {"key", "check_interval_seconds"}, {"value", 3600}},
                      {{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 5000}},
                      {{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", "ten"}},
                      {{"action", "set_setting"}, {"key", "block_warning_minutes"}, {"value", 3}},
                      {{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 12}},
                      {{"action", "set_setting"}, {"key", "block_behavior"}, {"value", "close_now"}}}),
         {"Changing check interval seconds didn't go through. That one is only yours to change, in Settings.",
          "Changing warn after minutes didn't go through. That value isn't one the setting takes.",
          "Changing warn after minutes didn't go through. That value isn't one the setting takes.",
          "Changing block warning minutes didn't go through. That value isn't one the setting takes."},
         "",
         {{"settings.check_interval_seconds", nullptr}, {"settings.warn_after_minutes", 12},
          {"settings.block_behavior", "close_now"}},
         [](DispatchTest& t, const ApplyResult&) {
             const auto e = t.entries();
             ASSERT_EQ(e.size(), 6u);
             EXPECT_EQ(e[4]["summary"], "Set warn after minutes: 12");
             EXPECT_EQ(e[4]["undo"],
                       json::array({{{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 5}}}));
         }},
        {"the companion window takes only its own keys and kinds, and is logged",
         json::object(),
         json::array({{{"action", "set_chat_widget"}, {"key", "api_base"}, {"value", "http://x"}},
                      {{"action", "set_chat_widget"}, {"key", "checkin_interval_minutes"}, {"value", "often"}},
                      {{"action", "set_chat_widget"}, {"key", "always_on_top"}, {"value", false}}}),
         {"That change didn't go through. That isn't one of the companion window's settings.",
          "That change didn't go through. That value isn't one the setting takes."},
         "",
         {{"chat_widget.always_on_top", false}, {"chat_widget.api_base", nullptr},
          {"chat_widget.checkin_interval_minutes", nullptr}},
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_EQ(t.entries().back()["summary"], "Set companion window always on top: false");
         }},
        {"accent colours: custom hex, hex without #, a preset, and a word that is none",
         json::object(),
         json::array({{{"action", "set_palette"}, {"value", "#FF7A66"}}}),
         {},
         "",
         {{"settings.ui_accent", "#FF7A66"}},
         [](DispatchTest& t, const ApplyResult&) {
             EXPECT_EQ(t.infos, std::vector<std::string>{kAccentToast});
             t.apply(json::array({{{"action", "set_palette"}, {"value", "3DD68C"}}}));
             EXPECT_EQ(t.config.get({"settings", "ui_accent"}, json()), "#3DD68C");
             t.apply(json::array({{{"action", "set_palette"}, {"value", "Rose"}}}));
             EXPECT_EQ(t.config.get({"settings", "ui_palette"}, json()), "rose");
             EXPECT_EQ(t.config.get({"settings", "ui_accent"}, json()), "");
             const ApplyResult r = t.apply(json::array({{{"action", "set_palette"}, {"value", "mauve"}}}));
             EXPECT_EQ(r.missed,
                       std::vector<std::string>{"That change didn't go through. That isn't one of the accent colours."});
             EXPECT_EQ(t.config.get({"settings", "ui_palette"}, json()), "rose");
         }},
        {"a theme other than dark or light changes nothing",
         json::object(),
         json::array({{{"action", "set_theme"}, {"value", "Purple"}}}),
         {"That change didn't go through. Only the dark and light themes exist."},
         "",
         {{"settings.theme", nullptr}}},
        {"a website that is no host name is refused and never reaches the hosts file",
         json::object(),
         json::array({{{"action", "add_blocked_website"}, {"value", "evil.example\n127.0.0.1 bank.example"}},
                      {{"action", "add_blocked_website"}, {"value", "not a site"}}}),
         {"Blocking the website evil.example\n127.0.0.1 bank.example didn't go through. That isn't a website address "
          "Orvane can block or limit, so nothing was saved.",
          "Blocking the website not a site didn't go through. That isn't a website address Orvane can block or "
          "limit, so nothing was saved."},
         "",
         {{"websites.blocked", nullptr}},
         [](DispatchTest& t, const ApplyResult&) { EXPECT_EQ(t.hosts_text().find("bank"), std::string::npos); }},
        {"an action outside the vocabulary is logged by its words, without undo or toast",
         json::object(),
         json::array({{{"action", "do_a_Barrel_roll"}}}),
         {},
         "",
         json::object(),
         [](DispatchTest& t, const ApplyResult&) {
             ASSERT_EQ(t.entries().size(), 1u);
             EXPECT_EQ(t.entries()[0]["summary"], "Do a barrel roll");
             EXPECT_EQ(t.entries()[0]["undo"], json::array());
         }},
        {"notifications on apps and sites are armed and cleared",
         json::object(),
         json::array({{{"action", "add_triggered_nudge"}, {"match", "reddit"}, {"show_as", "banner"},
                       {"lock", 900}, {"every", 15}},
                      {{"action", "add_triggered_nudge"}, {"value", "discord"}, {"style", "overlay"},
                       {"mode", "pin"}}}),
         {},
         "\u2713 Done: Notification every 15 min on Reddit; Nudge if you leave the window you pinned",
         json::object(),
         [](DispatchTest& t, const ApplyResult&) {
             const json saved = t.config.get({"settings", "triggered_nudges"}, json());
             ASSERT_EQ(saved.size(), 2u);
             EXPECT_EQ(saved[0]["lock"], 300);
             EXPECT_EQ(saved[0]["once"], false);
             EXPECT_EQ(saved[1]["when"], "leave");
             EXPECT_EQ(saved[0]["id"].get<std::string>().size(), 8u);
             t.apply(json::array({{{"action", "clear_triggered_nudges"}}}));
             EXPECT_EQ(t.config.get({"settings", "triggered_nudges"}, json()), json::array());
         }},
    };
    for (const Case& c : cases) {
        // Each case on a fresh configuration, log and hosts file.
        config.update([](json& tree) {
            for (const char* s : {"apps", "websites", "categories", "schedules", "api_key"}) tree.erase(s);
            tree["settings"] = json::object();
            tree["chat_widget"] = json::object();
        });
        action_log.clear();
        orvane::test::write_bytes(hosts_path, "127.0.0.1 localhost\n");
        monitor->syncs = 0;
        infos.clear();
        run_case(c);
    }
}

TEST_F(Dispatcher, NeverCloseModeKeepsSitesOutOfTheHostsFile) {
    config.set({"settings", "block_behavior"}, "never_close");
    apply(json::array({{{"action", "add_blocked_website"}, {"value", "news.example"}}}));
    EXPECT_EQ(config.get({"websites", "blocked"}, json()), json::array({"news.example"}));
    EXPECT_EQ(hosts_text().find("news.example"), std::string::npos);
}

TEST_F(Dispatcher, TheHostsFileIsReconciledOnceAfterTheList) {
    const int flushes_before = fake.fake.hosts.flushes();
    apply(json::array({{{"action", "add_blocked_website"}, {"value", "news.example"}},
                       {{"action", "block_category"}, {"value", "gambling"}},
                       {{"action", "add_blocked_website"}, {"value", "shop.example"}}}));
    EXPECT_EQ(monitor->syncs, 1);
    const std::string h = hosts_text();
    for (const char* d : {"news.example", "shop.example", "bet365.com"})
        EXPECT_NE(h.find(std::string("127.0.0.1 ") + d), std::string::npos) << d;
    EXPECT_GT(fake.fake.hosts.flushes(), flushes_before);

    // Without administrator rights the rules are saved and the file is left alone.
    fake.fake.machine.admin = false;
    apply(json::array({{{"action", "add_blocked_website"}, {"value", "later.example"}}}));
    EXPECT_EQ(hosts_text().find("later.example"), std::string::npos);
    EXPECT_EQ(config.get({"websites", "blocked"}, json()).size(), 3u);

    // On a machine an organisation manages the file is never touched.
    fake.fake.machine.admin = true;
    fake.fake.machine.managed = true;
    managed_machine::forget();
    apply(json::array({{{"action", "add_blocked_website"}, {"value", "managed.example"}}}));
    EXPECT_EQ(config.get({"websites", "blocked"}, json()).size(), 4u);
    EXPECT_EQ(hosts_text().find("managed.example"), std::string::npos);
}

TEST_F(Dispatcher, ThreeMissesMakeOneToastWithTheFirstSentence) {
    apply(json::array({{{"action", "remove_blocked_app"}, {"value", "a"}},
                       {{"action", "remove_blocked_app"}, {"value", "b"}},
                       {{"action", "remove_blocked_app"}, {"value", "c"}}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "3 changes didn't land. Unblocking the app A didn't go through. It wasn't on your blocked apps, so "
              "nothing changed there.");
}

TEST_F(Dispatcher, AFailingChangeStopsTheListAndKeepsWhatRan) {
    const json list = json::array({{{"action", "add_blocked_app"}, {"value", "steam"}},
                                   {{"action", "set_app_threshold"}, {"app", "Discord"}, {"warn_min", "ten"}},
                                   {{"action", "add_blocked_app"}, {"value", "arena"}, {"_removed", 3}}});
    const ApplyResult r = apply(list);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(d.last_ai_apply_ok());
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(r.error, "1 of 3 changes went through before an error; the rest were not applied.");
    EXPECT_EQ(errors.back(), r.error);
    EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array({"steam"}));
    ASSERT_EQ(entries().size(), 1u) << "what ran before the failure stays logged";
    // A retry sends only what did not run, without the private notes.
    EXPECT_EQ(r.remaining, json::array({list[1], {{"action", "add_blocked_app"}, {"value", "arena"}}}));
    EXPECT_EQ(list_refreshes, 1);

    const ApplyResult first = apply(json::array({{{"action", "set_app_threshold"}, {"app", "x"}, {"hard_min", "2.5"}}}));
    EXPECT_EQ(first.error, kNothingApplied);
}

TEST_F(Dispatcher, AppLimitsAndTheirUndo) {
    config.set({"apps", "thresholds"}, json{{"arena", {{"warn_min", 10}}}});
    apply(json::array({{{"action", "set_app_threshold"}, {"app", " Arena "}, {"hard_min", 25.7}},
                       {{"action", "set_app_threshold"}, {"app", "Steam"}, {"warn_min", "5"}}}));
    EXPECT_EQ(config.get({"apps", "thresholds"}, json()),
              json({{"arena", {{"warn_min", 10}, {"hard_min", 25}}}, {"steam", {{"warn_min", 5}}}}));
    const auto e = entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]["undo"],
              json::array({{{"action", "set_app_threshold"}, {"app", "arena"}, {"warn_min", 10}, {"hard_min", nullptr}}}));
    EXPECT_EQ(e[1]["undo"], json::array({{{"action", "clear_app_threshold"}, {"app", "steam"}}}));
    apply(json::array({{{"action", "clear_app_threshold"}, {"app", "STEAM"}}}));
    EXPECT_FALSE(config.get({"apps", "thresholds"}, json()).contains("steam"));
}

TEST_F(Dispatcher, QuietingAKindForAWhile) {
    ManualClock clock(1'800'000'000.0);
    ScopedClock use(clock);
    apply(json::array({{{"action", "quiet_category"}, {"category", "breaks"}, {"minutes", 30}},
                       {{"action", "quiet_category"}, {"value", "Check-ins"}},
                       {{"action", "quiet_category"}, {"value", "sideways"}}}));
    EXPECT_NEAR(config.get({"settings", "dnd_category_until"}, json())["self_care"].get<double>(),
                1'800'000'000.0 + 1800, 1);
    EXPECT_TRUE(config.get({"settings", "dnd_categories"}, json())["proactive"].get<bool>());
    EXPECT_EQ(d.last_ai_apply_missed(),
              json::array({"That change didn't go through. That isn't a kind of pop-up Orvane can quiet."}));
    EXPECT_EQ(quiet_refreshes, 2) << "once per kind that was quieted";
    apply(json::array({{{"action", "clear_quiet"}}}));
    EXPECT_EQ(config.get({"settings", "dnd_categories"}, json()), json::object());
}

TEST_F(Dispatcher, ActionsWithoutTheirHandlerYetNeverReadAsDone) {
    d.set_handler("add_task", nullptr);  // as before the day's handlers existed
    const ApplyResult r = apply(json::array({{{"action", "add_task"}, {"title", "Write the report"}}}));
    EXPECT_EQ(r.missed, std::vector<std::string>{"That change didn't go through. Orvane can't make that change yet."});
    EXPECT_TRUE(success.empty());
    // An area that owns the action adds its handler; the frame does the rest.
    d.set_handler("add_task", [](json& c, Dispatch&) { c[change_keys::TASK_ID] = "t-1"; });
    apply(json::array({{{"action", "add_task"}, {"title", "Write the report"}}}));
    EXPECT_EQ(success.back(), "\u2713 Added task: Write the report");
    EXPECT_EQ(entries().back()["undo"],
              json::array({{{"action", "remove_task"}, {"id", "t-1"}, {"title", "Write the report"}}}));
}

// ------------------------------------------------------------ questions

TEST_F(Dispatcher, APrivacySettingAsksAndNoLeavesIt) {
    answer = false;
    apply(json::array({{{"action", "set_setting"}, {"key", "store_screenshots"}, {"value", true}}}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title.toStdString(), "Turn on a privacy setting?");
    EXPECT_EQ(asked[0].text.toStdString(),
              "Orvane wants to turn ON \u201cstore screenshots\u201d.\n\nThis sends more of your data off this device. "
              "Allow it?");
    EXPECT_FALSE(settings::store_screenshots.get(config));
    EXPECT_EQ(d.last_ai_apply_missed(),
              json::array({"Changing store screenshots didn't go through. It is still set the way it was."}));
    answer = true;
    apply(json::array({{{"action", "set_setting"}, {"key", "store_screenshots"}, {"value", true}}}));
    EXPECT_TRUE(settings::store_screenshots.get(config));
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(Dispatcher, WithoutAScreenOrOnAFailureTheAnswerIsNo) {
    d.set_asker(modal_asker(ui, nullptr));  // the offscreen platform: no box, No
    apply(json::array({{{"action", "set_setting"}, {"key", "store_screenshots"}, {"value", true}}}));
    EXPECT_FALSE(settings::store_screenshots.get(config));
    EXPECT_TRUE(ui.dialogs.empty());
    d.set_asker([](const Question&) -> bool { throw std::runtime_error("no screen"); });
    apply(json::array({{{"action", "set_setting"}, {"key", "hide_from_screen_capture"}, {"value", true}}}));
    EXPECT_TRUE(settings::hide_from_screen_capture.get(config)) << "turning a protection on needs no yes";
    apply(json::array({{{"action", "set_setting"}, {"key", "hide_from_screen_capture"}, {"value", false}}}));
    EXPECT_TRUE(settings::hide_from_screen_capture.get(config));
}

TEST_F(Dispatcher, LooseningAsksOnlyWhenThePersonHadNotConfirmed) {
    config.set({"apps", "blocked"}, json::array({"steam", "arena"}));
    const json loosen = json::array({{{"action", "remove_blocked_app"}, {"value", "steam"}}});
    for (const char* source : {change_sources::CHAT_CARD, change_sources::ACTIVITY_UNDO, change_sources::NUDGE_CARD,
                               change_sources::ADAPTIVE_REVIEW}) {
        config.set({"apps", "blocked"}, json::array({"steam", "arena"}));
        apply(loosen, source);
        EXPECT_TRUE(asked.empty()) << source;
        EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array({"arena"})) << source;
    }
    answer = false;
    for (const char* source : {change_sources::CHAT_AUTO, change_sources::COMPANION_TAB, change_sources::AGENT,
                               change_sources::ADAPTIVE_AUTO, change_sources::CHURN_OFFER, "someone else"}) {
        config.set({"apps", "blocked"}, json::array({"steam", "arena"}));
        asked.clear();
        const ApplyResult r = apply(loosen, source);
        ASSERT_EQ(asked.size(), 1u) << source;
        EXPECT_EQ(asked[0].title.toStdString(), "Loosen a rule?");
        EXPECT_EQ(asked[0].text.toStdString(),
                  "Orvane wants to make this change:\n\nSteam is no longer blocked.\n\nIt loosens one of your rules. "
                  "Allow it?");
        EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array({"steam", "arena"})) << source;
        EXPECT_EQ(r.missed, std::vector<std::string>{"Unblocking the app Steam didn't go through. You said no, so it "
                                                     "was left as it was."});
    }
    // A change that tightens applies at once from any source.
    asked.clear();
    apply(json::array({{{"action", "add_blocked_app"}, {"value", "discord"}}}), change_sources::AGENT);
    EXPECT_TRUE(asked.empty());
    answer = true;
    apply(loosen, change_sources::AGENT);
    EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array({"arena", "discord"}));
}

TEST_F(Dispatcher, AListHandedOverDuringAQuestionWaitsItsTurn) {
    config.set({"apps", "blocked"}, json::array({"steam"}));
    ApplyResult inner;
    during_question = [&] {
        during_question = nullptr;
        inner = apply(json::array({{{"action", "remove_blocked_app"}, {"value", "nothere"}}}), change_sources::CHAT_CARD);
        EXPECT_TRUE(d.busy());
        EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array({"steam"})) << "it has not run yet";
    };
    const ApplyResult outer =
        apply(json::array({{{"action", "remove_blocked_app"}, {"value", "steam"}}}), change_sources::AGENT);
    EXPECT_TRUE(inner.queued);
    EXPECT_TRUE(outer.ok);
    EXPECT_TRUE(outer.missed.empty()) << "the outer list keeps its own result";
    EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array());
    // The waiting list ran after it; the window's flags describe that one.
    EXPECT_EQ(d.last_ai_apply_missed().size(), 1u);

    std::vector<ApplyResult> told;
    d.submit_ai_changes(json::array({{{"action", "add_blocked_app"}, {"value", "arena"}}}), change_sources::AGENT,
                        [&](const ApplyResult& r) { told.push_back(r); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].ok);
    EXPECT_EQ(told[0].applied, 1);
}

TEST_F(Dispatcher, TheProgramLogCarriesActionsAndReasonsNeverTheWords) {
    LogLines logs;
    apply(json::array({{{"action", "remove_blocked_website"}, {"value", "secret-site.example"}},
                       {{"action", "add_blocked_website"}, {"value", "secret site"}},
                       {{"action", "set_setting"}, {"key", "zz_secret_key"}, {"value", "secret value"}},
                       {{"action", "secret_word"}}}),
          change_sources::CHAT_CARD);
    EXPECT_TRUE(logs.mention("Change did not land: remove_blocked_website (not_landed)"));
    EXPECT_TRUE(logs.mention("Change did not land: add_blocked_website (refused)"));
    for (const auto& l : logs.lines) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

}  // namespace
}  // namespace orvane::gui::companion::test
