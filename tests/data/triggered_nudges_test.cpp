#include "data/triggered_nudges.h"

#include <gtest/gtest.h>

#include <QFile>
#include <thread>

#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

std::string file_bytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

TEST(TriggeredNudges, ShowAsWords) {
    using triggered_nudges::show_as_from_legacy_style;
    using triggered_nudges::show_as_value;
    EXPECT_EQ(show_as_value(" Full Screen "), "nudge");
    EXPECT_EQ(show_as_value("full-screen"), "nudge");
    EXPECT_EQ(show_as_value("Banner"), "notification");
    EXPECT_EQ(show_as_value("warn"), std::nullopt);
    EXPECT_EQ(show_as_value(3), std::nullopt);
    // The old style words mean the reverse of how people say them.
    EXPECT_EQ(show_as_from_legacy_style("WARN"), "nudge");
    EXPECT_EQ(show_as_from_legacy_style("nudge"), "notification");
    EXPECT_EQ(show_as_from_legacy_style(nullptr), "notification");
    EXPECT_EQ(triggered_nudges::show_as_of({{"show_as", "loud"}, {"style", "overlay"}}), "nudge");
}

TEST(TriggeredNudges, DefaultsAndTheKindOfAChange) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(triggered_nudges::explicit_default(config), std::nullopt);
    EXPECT_EQ(triggered_nudges::show_as_for_change({{"style", " "}}, config), "notification");
    settings::default_nudge_style.set(config, "fullscreen");
    EXPECT_EQ(triggered_nudges::explicit_default(config), "nudge");
    settings::default_show_as.set(config, "notify");
    EXPECT_EQ(triggered_nudges::explicit_default(config), "notification");
    EXPECT_EQ(triggered_nudges::show_as_for_change({{"style", "full"}}, config), "nudge");
    EXPECT_EQ(triggered_nudges::show_as_for_change({{"show_as", "overlay"}, {"style", "capsule"}}, config), "nudge");

    settings::triggered_nudges.set(config, json::array({{{"id", "a"}}, "junk", 4, {{"id", "b"}}}));
    EXPECT_EQ(triggered_nudges::load(config).size(), 2u);
}

TEST(TriggeredNudges, Labels) {
    using triggered_nudges::label;
    EXPECT_EQ(label({{"match", "discord"}}, "nudge"), "Nudge when I open Discord");
    EXPECT_EQ(label({{"match", "reddit.com| google docs |News"}, {"when", "leave"}}, "notification", "you"),
              "Notification when you drift off reddit.com, Google Docs or News");
    EXPECT_EQ(label({{"value", "slack"}, {"every_minutes", "30"}}, "notification"), "Notification every 30 min on Slack");
    EXPECT_EQ(label({{"mode", "PIN"}, {"match", "x"}}, "nudge", "you"), "Nudge if you leave the window you pinned");
    EXPECT_EQ(label(json::object(), "notification"), "Notification when I open that app");
}

// Arming holds lock and every to their ranges, makes an interval entry
// repeat, a pinned one fire on leaving, and keeps the old style word as the
// mirror of the display.
TEST(TriggeredNudges, ArmingHoldsItsFieldsToTheirRanges) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    triggered_nudges::NewTrigger t;
    t.match = "  reddit|youtube ";
    t.message = "  Back to the report ";
    t.lock = 900;
    t.show_as = "Full Screen";
    const json a = triggered_nudges::add(config, t);
    EXPECT_EQ(a["lock"], 300);
    EXPECT_EQ(a["match"], "reddit|youtube");
    EXPECT_EQ(a["message"], "Back to the report");
    EXPECT_EQ(a["show_as"], "nudge");
    EXPECT_EQ(a["style"], "warn");
    EXPECT_EQ(a["once"], true);
    EXPECT_EQ(a["when"], "enter");
    ASSERT_TRUE(a["id"].is_string());
    EXPECT_EQ(a["id"].get<std::string>().size(), 8u);
    EXPECT_EQ(a["id"].get<std::string>().find_first_not_of("0123456789abcdef"), std::string::npos);

    triggered_nudges::NewTrigger e;
    e.match = "video";
    e.every = 1000;
    e.lock = -5;
    const json b = triggered_nudges::add(config, e);
    EXPECT_EQ(b["every"], 480);
    EXPECT_EQ(b["once"], false);
    EXPECT_EQ(b["lock"], 0);
    EXPECT_EQ(b["show_as"], "notification");  // no word and no default: a notification
    EXPECT_EQ(b["style"], "nudge");

    settings::default_show_as.set(config, "nudge");
    triggered_nudges::NewTrigger p;
    p.mode = " PIN ";
    p.when = "enter";
    p.style = "capsule";  // an old word given instead of show_as still wins over the default
    const json c = triggered_nudges::add(config, p);
    EXPECT_EQ(c["mode"], "pin");
    EXPECT_EQ(c["when"], "leave");
    EXPECT_EQ(c["show_as"], "notification");
    triggered_nudges::NewTrigger d;
    EXPECT_EQ(triggered_nudges::add(config, d)["show_as"], "nudge");  // the person's default

    // In the order armed, and saved at once.
    ConfigManager again(dir.file("config.json"));
    const auto saved = triggered_nudges::load(again);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0]["id"], a["id"]);
    EXPECT_EQ(saved[2]["id"], c["id"]);

    EXPECT_TRUE(triggered_nudges::remove(config, b["id"].get<std::string>()));
    EXPECT_FALSE(triggered_nudges::remove(config, b["id"].get<std::string>()));
    EXPECT_EQ(triggered_nudges::load(config).size(), 3u);
    EXPECT_EQ(triggered_nudges::clear(config), 3);
    EXPECT_EQ(triggered_nudges::clear(config), 0);
    EXPECT_TRUE(triggered_nudges::load(config).empty());
}

TEST(TriggeredNudges, MatchingByApplicationTitleOrEither) {
    struct Case {
        const char* match;
        const char* type;
        const char* app;
        const char* title;
        bool hit;
    };
    const Case cases[] = {
        {"obs", "app", "obs64.exe", "OBS 30.1 - Profile", true},
        {"obs", "app", "chrome.exe", "How to set up OBS - YouTube", false},
        {"obs", "title", "obs64.exe", "Recording", false},
        {"obs", "title", "chrome.exe", "How to set up OBS - YouTube", true},
        {"obs", "any", "obs64.exe", "Recording", true},
        {"obs", "any", "chrome.exe", "How to set up OBS - YouTube", true},
        {"obs", "something else", "chrome.exe", "OBS guide", true},
        {" Reddit | news.ycombinator ", "any", "firefox", "Hacker News - news.ycombinator.com", true},
        {"a||b", "app", "zzz.exe", "", false},
        {"  ", "any", "chrome.exe", "anything", false},
        {"|", "any", "chrome.exe", "anything", false},
    };
    for (const Case& c : cases) {
        const json e = {{"match", c.match}, {"match_type", c.type}};
        EXPECT_EQ(triggered_nudges::matches(e, c.app, c.title), c.hit) << c.match << " / " << c.type << " / " << c.app;
    }
    EXPECT_FALSE(triggered_nudges::matches(json::object(), "chrome.exe", "x"));
    EXPECT_FALSE(triggered_nudges::matches({{"match", 5}}, "5.exe", "5"));
}

TEST(TriggeredNudges, TheLabelsOfTheDefault) {
    using triggered_nudges::default_label;
    EXPECT_EQ(triggered_nudges::label({{"match", "video|chess.exe"}, {"every", 30}}, "notification"),
              "Notification every 30 min on Video or chess.exe");
    EXPECT_EQ(default_label("nudge"), "Make nudges the default for apps and sites");
    EXPECT_EQ(default_label("Banner"), "Make notifications the default for apps and sites");
    EXPECT_EQ(default_label("loud"), "Change the default for apps and sites");
    EXPECT_EQ(default_label("overlay", true), "Nudges are now the default for apps and sites");
    EXPECT_EQ(default_label("notify", true), "Notifications are now the default for apps and sites");
    EXPECT_EQ(default_label(nullptr, true), "The default for apps and sites is unchanged");
    EXPECT_EQ(triggered_nudges::legacy_style_for("nudge"), "warn");
    EXPECT_EQ(triggered_nudges::legacy_style_for("notification"), "nudge");
}

// An older file: entries with only a style, and only the old default.  The
// load writes show_as into each (the word a person used stays), and a second
// load changes nothing.
TEST(TriggeredNudges, TheLoadCarriesTheOldWordsOverOnce) {
    test::TempDir dir;
    const std::string path = dir.file("config.json");
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"settings": {"default_nudge_style": "warn", "triggered_nudges": [
            {"id": "aaaaaaaa", "match": "x", "style": "warn"},
            {"id": "bbbbbbbb", "match": "y", "style": "nudge"},
            {"id": "cccccccc", "match": "z", "style": "warn", "show_as": "notification"},
            "junk"]}})");
    }
    const ConfigDataMigration migrate = &triggered_nudges::migrate_config_data;
    {
        ConfigManager config(path, default_config(), migrate);
        const auto entries = triggered_nudges::load(config);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0]["show_as"], "nudge");
        EXPECT_EQ(entries[1]["show_as"], "notification");
        EXPECT_EQ(entries[2]["show_as"], "notification");
        EXPECT_EQ(settings::default_show_as.get(config), "nudge");
    }
    const std::string first = file_bytes(path);
    { ConfigManager config(path, default_config(), migrate); }
    EXPECT_EQ(file_bytes(path), first);

    json raw = {{"settings", {{"default_show_as", "Full Screen"}, {"default_nudge_style", "capsule"}}}};
    EXPECT_FALSE(triggered_nudges::migrate_config_data(raw));
    json none = {{"settings", 3}};
    EXPECT_FALSE(triggered_nudges::migrate_config_data(none));
}

// The monitor removes a one-shot that fired while the person arms another:
// every change is one locked read-modify-write, so neither is lost.
TEST(TriggeredNudges, ArmingWhileTheMonitorRemovesLosesNothing) {
    ConfigManager config(std::string{});  // no file: only the list's locking is under test
    constexpr int kRounds = 1000;
    std::vector<std::string> shots;
    for (int i = 0; i < kRounds; ++i) {
        triggered_nudges::NewTrigger t;
        t.match = "shot" + std::to_string(i);
        shots.push_back(triggered_nudges::add(config, t)["id"].get<std::string>());
    }
    std::thread arming([&] {
        for (int i = 0; i < kRounds; ++i) {
            triggered_nudges::NewTrigger t;
            t.match = "keep" + std::to_string(i);
            triggered_nudges::add(config, t);
        }
    });
    int removed = 0;
    for (const std::string& id : shots) removed += triggered_nudges::remove(config, id) ? 1 : 0;
    arming.join();
    EXPECT_EQ(removed, kRounds);
    const auto left = triggered_nudges::load(config);
    ASSERT_EQ(left.size(), static_cast<std::size_t>(kRounds));
    for (const json& e : left) EXPECT_EQ(e["match"].get<std::string>().rfind("keep", 0), 0u);
}

}  // namespace
}  // namespace orvane
