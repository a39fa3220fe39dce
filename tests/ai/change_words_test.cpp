#include "ai/change_words.h"

#include <gtest/gtest.h>

#include "ai/safe_settings.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

class WordsTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
};

TEST_F(WordsTest, ThresholdLinesUnderBothBlockModes) {
    struct Case {
        json warn, hard;
        const char* warn_first;
        const char* never_close;
    };
    const Case cases[] = {
        {15, 40, "Arenaclash: a nudge after 15 minutes, closed after 40 minutes.",
         "Arenaclash: a nudge after 15 minutes, another nudge after 40 minutes."},
        {nullptr, 1, "Arenaclash: closed after 1 minute.", "Arenaclash: a nudge after 1 minute."},
        {2.5, nullptr, "Arenaclash: a nudge after 2 minutes.", "Arenaclash: a nudge after 2 minutes."},
        {"15", nullptr, "Arenaclash: back to the default time limit.", "Arenaclash: back to the default time limit."},
        {nullptr, nullptr, "Arenaclash: back to the default time limit.", "Arenaclash: back to the default time limit."},
    };
    for (const Case& c : cases) {
        settings::block_behavior.set(config, "warn_first");
        EXPECT_EQ(change_words::threshold_line(json("arenaclash.exe"), c.warn, c.hard, &config), c.warn_first);
        settings::block_behavior.set(config, "never_close");
        EXPECT_EQ(change_words::threshold_line(json("arenaclash.exe"), c.warn, c.hard, &config), c.never_close);
    }
    EXPECT_EQ(change_words::threshold_line(json(""), 5, 10), "That app: a nudge after 5 minutes, closed after 10 minutes.");
}

TEST_F(WordsTest, SentencesForEveryRuleAction) {
    struct Case {
        json change;
        const char* sentence;
    };
    const Case cases[] = {
        {{{"action", "add_blocked_app"}, {"value", " steam.exe "}}, "Steam is blocked."},
        {{{"action", "remove_blocked_app"}, {"app", "steam"}}, "Steam is no longer blocked."},
        {{{"action", "add_blocked_website"}, {"value", "Reddit.com"}}, "Reddit.com is blocked."},
        {{{"action", "remove_blocked_website"}}, "That site is no longer blocked."},
        {{{"action", "add_moderated_app"}, {"pattern", "discord"}}, "Discord now has a time limit."},
        {{{"action", "remove_moderated_app"}}, "That app no longer has a time limit."},
        {{{"action", "add_moderated_website"}, {"value", "news.com"}},
         "news.com now has a time limit: a nudge in your browser, never closed."},
        {{{"action", "remove_moderated_website"}, {"value", "news.com"}}, "news.com no longer has a time limit."},
        {{{"action", "set_app_threshold"}, {"app", "steam"}, {"warn_min", 15}, {"hard_min", 40}},
         "Steam: a nudge after 15 minutes, closed after 40 minutes."},
        {{{"action", "clear_app_threshold"}, {"value", "steam"}}, "Steam: back to the default time limit."},
        {{{"action", "set_fullscreen_only"}, {"value", "vlc"}}, "VLC: left alone in a window, nudged only when fullscreen."},
        {{{"action", "clear_fullscreen_only"}, {"value", "vlc"}}, "VLC: treated the same in a window and fullscreen."},
        {{{"action", "hold_block"}, {"app", "steam"}, {"minutes", 120}}, "Steam won't be closed or blocked for the next 2 hours."},
        {{{"action", "hold_block"}, {"app", "steam"}, {"minutes", 90}}, "Steam won't be closed or blocked for the next 90 minutes."},
        {{{"action", "hold_block"}}, "That app won't be closed or blocked for the next hour."},
        {{{"action", "release_block_hold"}}, "Blocks are back on for that app."},
        {{{"action", "add_task"}, {"title", "Write"}}, ""},
        {json("add_blocked_app"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(change_words::rule_change(c.change, &config), c.sentence) << c.change.dump();
}

TEST(HoldSpan, HoursMinutesAndNone) {
    EXPECT_EQ(change_words::hold_span(120), "the next 2 hours");
    EXPECT_EQ(change_words::hold_span(90), "the next 90 minutes");
    EXPECT_EQ(change_words::hold_span(nullptr), "the next hour");
    EXPECT_EQ(change_words::hold_span("soon"), "the next hour");
    EXPECT_EQ(change_words::hold_span(60.9), "the next hour");
    EXPECT_EQ(change_words::minutes_words(2.5), "2 minutes");
    EXPECT_EQ(change_words::minutes_words(3.5), "4 minutes");
    EXPECT_EQ(change_words::minutes_words(true), "");
}

TEST(Gate, DenyList) {
    for (const char* key : {"sync_enabled", " SYNC_ENABLED ", "api_key", "my_github_token_x", "mcp_port", "auth_mode",
                            "local_ai_model", "local_model_name", "local_vision_model_name", "local_ai_backend",
                            "legacy_proxy_key", "hosted_backend_url", "pause_until", "encrypt_local_data",
                            "db_password", "", "  "}) {
        EXPECT_TRUE(safe_settings::is_blocked(key)) << '"' << key << '"';
        EXPECT_FALSE(safe_settings::is_ai_settable(key, true)) << key;
    }
    for (const char* key : {"theme", "self_care_enabled", "warn_after_minutes", "vision_chat", "tokenish"})
        EXPECT_EQ(safe_settings::is_blocked(key), std::string(key) == "tokenish") << key;
}

TEST_F(WordsTest, WhatNeedsThePersonsYes) {
    struct Case {
        const char* key;
        json value;
        bool asks;
    };
    std::vector<Case> cases;
    // Privacy switches ask when turned anything but off.
    for (const char* key : {"vision_chat", "privacy_mode", "store_screenshots", "cloud_sync_enabled",
                            "screenshot_analysis", "store_activity_summaries", "dictation_history_enabled",
                            "screenshot_analysis_enabled", "cloud_screenshot_analysis_enabled"}) {
        cases.push_back({key, "No", false});
        cases.push_back({key, true, true});
        cases.push_back({key, 0, false});
    }
    // Protections ask when turned off.
    for (const char* key : {"hide_from_screen_capture", "ask_before_cloud_screenshots"}) {
        cases.push_back({key, "No", true});
        cases.push_back({key, true, false});
        cases.push_back({key, 0, true});
    }
    // The action mode asks only for "auto".
    cases.push_back({"ai_action_mode", " Auto ", true});
    cases.push_back({"ai_action_mode", "confirm", false});
    cases.push_back({"ai_action_mode", true, false});
    // The key is compared as given.
    cases.push_back({"Vision_Chat", true, false});
    cases.push_back({"privacy_mode", "fully_local", true});
    cases.push_back({"privacy_mode", nullptr, false});
    cases.push_back({"theme", "light", false});
    for (const Case& c : cases)
        EXPECT_EQ(safe_settings::needs_privacy_confirm(c.key, c.value, &config), c.asks) << c.key << " " << c.value.dump();
}

TEST_F(WordsTest, ShrinkingASensitiveListAsks) {
    settings::sensitive_app_exclusions.set(config, json::array({"Signal", "keepass"}));
    settings::sensitive_title_keywords.set(config, json::array({"diagnosis"}));
    const char* apps = "sensitive_app_exclusions";
    EXPECT_FALSE(safe_settings::needs_privacy_confirm(apps, json::array({"keepass", " signal ", "bank"}), &config));
    EXPECT_TRUE(safe_settings::needs_privacy_confirm(apps, json::array({"keepass"}), &config));
    EXPECT_TRUE(safe_settings::needs_privacy_confirm(apps, "keepass", &config));
    EXPECT_TRUE(safe_settings::needs_privacy_confirm("sensitive_title_keywords", json::array(), &config));
    EXPECT_FALSE(safe_settings::needs_privacy_confirm("sensitive_title_keywords", json::array({"diagnosis", "x"}), &config));
    // Without a configuration to compare with, every change of a list asks.
    EXPECT_TRUE(safe_settings::needs_privacy_confirm(apps, json::array({"keepass", "signal"})));
}

}  // namespace
}  // namespace orvane
