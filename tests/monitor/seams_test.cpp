#include <gtest/gtest.h>

#include "core/app_names.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/ai_seam.h"
#include "monitor/browser_seam.h"

using namespace orvane;

TEST(Seams, SiteAndPath) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"  HTTPS://www.Example.com  ", "example.com", ""},
        {"example.com/", "example.com", ""},
        {"http://reddit.com//r/Cpp//?sort=new", "reddit.com", "/r/cpp"},
        {"youtube.com/watch?v=abc", "youtube.com", "/watch"},
        {"site.org/a b/%20/x#frag", "site.org", "/a%20b/%20/x"},
        {"site.org/caf\u00e9", "site.org", "/caf%c3%a9"},
        {"news.site?x=1", "news.site", ""},
        {"", "", ""},
    };
    for (const auto& [raw, host, path] : cases) {
        const auto [h, p] = site_and_path(raw);
        EXPECT_EQ(h, host) << raw;
        EXPECT_EQ(p, path) << raw;
    }
}

TEST(Seams, VersionState) {
    EXPECT_EQ(version_state("0.8.0", "0.8"), VERSION_CURRENT);
    EXPECT_EQ(version_state("0.7.9", "0.8.0"), VERSION_BEHIND);
    EXPECT_EQ(version_state("1.0", PART_BLOCK_MIN_VERSION), VERSION_AHEAD);
    for (const std::string bad : {"", "1.2.3.4.5", "123456", "1..2", "v1.0", "1.0-beta", "1.0.0.0.0000000000000000"})
        EXPECT_EQ(version_state(bad, "1.0"), "") << bad;
    EXPECT_EQ(version_state("1.0", ""), "");  // nothing to compare with
}

TEST(Seams, NullEngineAnswersTheFixedSentences) {
    NullAIEngine engine;
    const json ctx{{"app", "Steam.exe"}};
    EXPECT_EQ(engine.get_message(ctx, "warn", json::object()), "You've been on " + app_names::shown_name("Steam.exe") + " for a while. Time to refocus?");
    EXPECT_EQ(engine.get_message(ctx, "hard_block", json::object()), app_names::shown_name("Steam.exe") + " was closed. Time to get back on track.");
    EXPECT_EQ(engine.get_message(ctx, "celebrate_focus", json::object()), "Keep up the great work!");
    EXPECT_FALSE(engine.screen_matches("the editor", ctx));
    EXPECT_TRUE(engine.chain_for("classify_activity").empty());

    EXPECT_TRUE(engine.context_thread().empty());
    engine.set_context_thread_provider([] { return std::vector<std::string>{"[09:00] switched to code"}; });
    EXPECT_EQ(engine.context_thread().size(), 1u);
    engine.set_block_countdowns_provider([]() -> std::string { throw std::runtime_error("gone"); });
    EXPECT_EQ(engine.block_countdowns(), "");
}

TEST(Seams, VerdictKeepsCacheAgeOnlyWhenPresent) {
    Verdict v = Verdict::from_json({{"state", "distracted"}, {"confidence", 0.8}, {"completed_tasks", {"a", 3}}});
    EXPECT_EQ(v.completed_tasks, std::vector<std::string>{"a"});
    EXPECT_FALSE(v.to_json().contains("cache_age_s"));
    v.cache_age_s = 12.5;
    EXPECT_EQ(v.to_json()["cache_age_s"], 12.5);
}

TEST(Seams, NullEngineCountsWarnAndBlockNudgesForFirmness) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    NullAIEngine engine(&config);
    const json ctx{{"app", "Steam.exe"}};
    for (const char* event : {"warn", "block", "hard_block", "celebrate_focus", "warn"})
        engine.get_message(ctx, event, json::object());
    const json history = config.get({"state", "firmness_history"}, json::object());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.begin().value(), 3);

    NullAIEngine without_config;  // nothing to count into
    EXPECT_FALSE(without_config.get_message(ctx, "warn", json::object()).empty());
}
