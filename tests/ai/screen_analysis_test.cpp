// The engine's looks at the screen against the fake Messages server, with a
// fixed clock and the fake screen: the vision cache and its throttle, the
// verdict read back, the timed check-in and its grounding, the yes-or-no
// match and the question about a captured region.
#include <gtest/gtest.h>

#include "ai/chat_engine.h"
#include "ai/claude_provider.h"
#include "engine_fixture.h"

using orvane::json;
using orvane::test::FakeMessagesServer;
using orvane::ai::AIEngine;
using orvane::os::fake::FakeStackWindow;

namespace {

FakeStackWindow analysis_window(std::uint64_t handle, orvane::os::ScreenRect rect, std::string title, std::int64_t pid) {
    FakeStackWindow w;
    w.handle = handle;
    w.rect = rect;
    w.title = std::move(title);
    w.pid = pid;
    return w;
}

struct ScreenTest : orvane::test::EngineFixture {
    ScreenTest() {
        fp.fake.screen_grabber.set_monitors({{0, 0, 1600, 900}, {0, 0, 1600, 900}});
        fp.fake.window_stack.set_process(100, "firefox");
        fp.fake.window_stack.set_process(200, "editor");
        fp.fake.window_stack.set_windows(
            {analysis_window(77, {0, 0, 1000, 900}, "Castle sieges", 100), analysis_window(78, {800, 0, 1600, 900}, "index.html", 200)});
        fp.fake.window_stack.set_foreground(77);
    }
    static json ctx(const std::string& title = "Castle sieges", const std::string& app = "firefox") {
        return {{"app", app}, {"window_title", title}, {"hwnd", 77}};
    }
    static json mission() {
        return {{"main_goal", "Ship the landing page"},
                {"status", "active"},
                {"tasks", json::array({json{{"title", "Hero copy"}, {"status", "done"}},
                                       json{{"title", "Deploy"}, {"status", "todo"}}})},
                {"distraction_rules",
                 json::array({json{{"pattern", "youtube"}, {"allowed_if_keywords", json::array({"tutorial"})}},
                              json{{"pattern", "reddit"}}})}};
    }
    static FakeMessagesServer::Reply verdict(json v) { return says(v.dump()); }
    std::string prompt(std::size_t i) const {
        const json c = body(i)["messages"][0]["content"];
        return c.is_array() && !c.empty() ? c.back().value("text", "") : std::string();
    }
};

TEST_F(ScreenTest, VisionRequestCacheAndThrottle) {
    fake.push(verdict({{"state", "distracted"}, {"confidence", 0.9}, {"reason", "A siege video \u2014 not the page."},
                       {"doing", "Watching a video"}, {"completed_tasks", json::array({"Deploy", 3})},
                       {"extra", "kept"}}));
    const auto v = engine->vision_classify(ctx(), mission());
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["state"], "distracted");
    EXPECT_EQ((*v)["reason"], "A siege video, not the page.");
    EXPECT_EQ((*v)["completed_tasks"], json::array({"Deploy"}));
    EXPECT_EQ((*v)["for_app"], "firefox");
    EXPECT_EQ((*v)["extra"], "kept");
    EXPECT_FALSE(v->contains("cache_age_s"));

    ASSERT_EQ(fake.count(), 1u);
    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-haiku-5-5");
    EXPECT_EQ(b["max_tokens"], 350);
    EXPECT_EQ(b["thinking"]["type"], "disabled");
    EXPECT_EQ(b["messages"][0]["content"][0]["type"], "image");
    const std::string p = prompt(0);
    for (const char* part : {"The user's mission today: Ship the landing page\nTasks: Hero copy, Deploy\n",
                             "Task in hand right now (they work the list in order, one at a time): Deploy\n",
                             "Distractions to watch: youtube (allowed if: tutorial), reddit\n\nActive app: firefox\n"
                             "Window title: Castle sieges\n\nLook at the screenshot",
                             "drawn with a bright green box", "Respond ONLY with strict JSON, no commentary:"})
        EXPECT_NE(p.find(part), std::string::npos) << part;

    // The same window 10 s later: the cached verdict with its age, no request.
    clock.advance(10);
    const auto hit = engine->vision_classify(ctx(), mission());
    ASSERT_TRUE(hit);
    EXPECT_NEAR((*hit)["cache_age_s"].get<double>(), 10.0, 0.01);
    EXPECT_EQ((*hit)["state"], "distracted");
    // A new window 20 s after the request: a miss inside the 45 s gap.
    clock.advance(10);
    EXPECT_FALSE(engine->vision_classify(ctx("Inbox"), mission()));
    EXPECT_EQ(fake.count(), 1u);
    const json stats = engine->vision_cache_stats();
    EXPECT_EQ(stats["hits"], 1);
    EXPECT_EQ(stats["misses"], 2);
    EXPECT_NEAR(stats["hit_rate"].get<double>(), 1.0 / 3.0, 1e-9);
    // Past the gap the new window is asked; past 240 s the first is asked again.
    clock.advance(30);
    fake.push(verdict({{"state", "on_task"}}));
    EXPECT_TRUE(engine->vision_classify(ctx("Inbox"), mission()));
    clock.advance(240);
    fake.push(verdict({{"state", "on_task"}}));
    const auto fresh = engine->vision_classify(ctx(), mission());
    ASSERT_TRUE(fresh);
    EXPECT_EQ((*fresh)["state"], "on_task");
    EXPECT_EQ(fake.count(), 3u);
}

TEST_F(ScreenTest, CacheKeys) {
    clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(11, 59)));
    const std::string k = AIEngine::vision_cache_key(ctx("(3) Inbox - Mail", "Thunderbird"));
    EXPECT_EQ(k, "thunderbird::inbox - mail::tb2");
    EXPECT_EQ(AIEngine::vision_cache_key(ctx("(4) Inbox - Mail", "Thunderbird")), k);
    EXPECT_EQ(AIEngine::vision_cache_key(ctx("\u25CF  [12]  INBOX   -  mail ", "thunderbird")), k);
    clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    EXPECT_EQ(AIEngine::vision_cache_key(ctx("(3) Inbox - Mail", "Thunderbird")), "thunderbird::inbox - mail::tb3");
    // Cut to 32 characters after normalising.
    EXPECT_EQ(AIEngine::vision_cache_key(ctx(std::string(40, 'x'), "a")), "a::" + std::string(32, 'x') + "::tb3");
}

TEST_F(ScreenTest, AFailedCaptureDoesNotStampTheGap) {
    fp.fake.screen_grabber.fail_grabs(true);
    EXPECT_FALSE(engine->vision_classify(ctx(), mission()));
    EXPECT_EQ(fake.count(), 0u);
    fp.fake.screen_grabber.fail_grabs(false);
    clock.advance(1);
    fake.push(verdict({{"state", "on_task"}}));
    EXPECT_TRUE(engine->vision_classify(ctx(), mission()));
    EXPECT_EQ(fake.count(), 1u);
}

TEST_F(ScreenTest, VerdictFieldsAreCompleted) {
    struct Case {
        const char* name;
        json reply;
        const char* field;
        json expected;
    };
    const Case cases[] = {
        {"over one", {{"state", "on_task"}, {"confidence", 1.7}}, "confidence", 1.0},
        {"below zero", {{"state", "on_task"}, {"confidence", -2}}, "confidence", 0.0},
        {"a word", {{"state", "on_task"}, {"confidence", "high"}}, "confidence", 0.5},
        {"a truth value", {{"state", "on_task"}, {"confidence", true}}, "confidence", 0.5},
        {"a text for the list", {{"state", "on_task"}, {"completed_tasks", "Deploy"}}, "completed_tasks",
         json::array()},
        {"no state", {{"confidence", 0.4}}, "state", "unclear"},
        {"a state outside the six", {{"state", "gaming"}}, "state", "gaming"},
        {"no reason", {{"state", "on_task"}}, "reason", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        clock.advance(50);
        fake.push(verdict(c.reply));
        const auto v = engine->vision_classify(ctx("window " + std::to_string(n++)), mission());
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ((*v)[c.field], c.expected) << c.name;
    }
    // Not a JSON object: nothing, and the request still counts for the gap.
    clock.advance(50);
    fake.push(says("I think they are working."));
    EXPECT_FALSE(engine->vision_classify(ctx("prose"), mission()));
    clock.advance(10);
    EXPECT_FALSE(engine->vision_classify(ctx("prose 2"), mission()));
    EXPECT_EQ(fake.count(), std::size(cases) + 1);
}

TEST_F(ScreenTest, TheSixtyFifthWindowEvictsTheOldest) {
    for (int i = 0; i < 65; ++i) {
        clock.advance(46);
        fake.push(verdict({{"state", "on_task"}}));
        ASSERT_TRUE(engine->vision_classify(ctx("w" + std::to_string(i)), mission())) << i;
    }
    const auto keys = engine->vision_cache_keys();
    EXPECT_EQ(keys.size(), 64u);
    const std::string first = AIEngine::vision_cache_key(ctx("w0"));
    EXPECT_EQ(std::find(keys.begin(), keys.end(), first), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), AIEngine::vision_cache_key(ctx("w1"))), keys.end());
}

TEST_F(ScreenTest, GatesBeforeTheVisionRequest) {
    // A sensitive window, fully local mode, no key: nothing and no request.
    EXPECT_FALSE(engine->vision_classify(ctx("Bank of Somewhere - Log in", "firefox"), mission()));
    config.set({"settings", "privacy_mode"}, "fully_local");
    EXPECT_FALSE(engine->vision_classify(ctx("a"), mission()));
    config.set({"settings", "privacy_mode"}, "balanced");
    drop_key();
    EXPECT_FALSE(engine->vision_classify(ctx("b"), mission()));
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_EQ(fp.fake.screen_grabber.grabs(), 0);
}

TEST_F(ScreenTest, AnalyzeScreen) {
    json c = ctx();
    c["time_spent_minutes"] = 42.6;
    c["running_apps"] = json::array({"editor", "keepassxc"});
    c["main_goal"] = "Ship the landing page";
    c["tasks_done"] = 1;
    c["tasks_total"] = 3;
    config.set({"goals"}, "  Finish the site.  ");
    fake.push(says("```json\n{\"check_in\": true, \"message\": \"Sieges again \u2014 the hero is waiting.\", "
                   "\"changes\": [{\"action\": \"pause_monitoring\", \"minutes\": 30}]}\n```"));
    const json r = engine->analyze_screen(c);
    EXPECT_EQ(r["check_in"], true);
    EXPECT_EQ(r["message"], "Sieges again, the hero is waiting.");
    EXPECT_EQ(r["changes"].size(), 1u);
    const json b = body(0);
    EXPECT_EQ(b["max_tokens"], 300);
    EXPECT_EQ(b["messages"][0]["content"][0]["type"], "image");
    const std::string p = prompt(0);
    EXPECT_EQ(p.rfind("The user's goals and intentions:\nFinish the site.\n\nCurrent state:\n  Focused app: firefox\n"
                      "  Window title: Castle sieges\n  Time on this: 43 minutes\n  Other open apps: editor\n"
                      "  Today's mission: Ship the landing page (1/3 tasks done)\n\nDecide whether to check in.",
                      0),
              0u)
        << p;

    // Within the minute: no check-in, no request.
    clock.advance(30);
    EXPECT_EQ(engine->analyze_screen(c)["check_in"], false);
    EXPECT_EQ(fake.count(), 1u);
    // A refused sensitive window still counts against the next minute.
    clock.advance(31);
    EXPECT_EQ(engine->analyze_screen(ctx("Password Manager", "keepassxc"))["check_in"], false);
    clock.advance(59);
    fake.push(says("{\"check_in\": false}"));
    EXPECT_EQ(engine->analyze_screen(c)["check_in"], false);
    EXPECT_EQ(fake.count(), 1u);
    // With screenshots off: text only.
    clock.advance(2);
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, false);
    const json quiet = engine->analyze_screen(c);
    EXPECT_EQ(quiet["check_in"], false);
    EXPECT_EQ(quiet["changes"], json::array());
    ASSERT_EQ(fake.count(), 2u);
    EXPECT_EQ(body(1)["messages"][0]["content"].size(), 1u);
}

// What the chat window's worker calls: the engine's own screen check, its
// gap included.
TEST_F(ScreenTest, TheChatWindowsScreenCheckIsTheEngines) {
    std::shared_ptr<AIEngine> shared(engine.get(), [](AIEngine*) {});
    const auto chat = orvane::ai::chat_engine_of(shared);
    fake.push(says(R"({"check_in": true, "message": "Back to the deploy?", "changes": []})"));
    const json first = chat->analyze_screen(ctx());
    EXPECT_EQ(first["check_in"], true);
    EXPECT_EQ(first["message"], "Back to the deploy?");
    ASSERT_EQ(fake.count(), 1u);
    clock.advance(59);
    fake.push(says(R"({"check_in": true, "message": "not asked"})"));
    EXPECT_EQ(chat->analyze_screen(ctx())["check_in"], false);
    EXPECT_EQ(fake.count(), 1u) << "a second check within 60 s sends nothing";
}

TEST_F(ScreenTest, AnalyzeGrounding) {
    const json c = {{"main_goal", "Write"},
                    {"tasks_done", 2},
                    {"tasks_total", 0},
                    {"top_distractions", json::array({json{{"app", "steam"}, {"off_task", 4}}, json{{"off_task", 9}},
                                                      json{{"app", "discord"}}})},
                    {"recurring_distractions",
                     json::array({json{{"app", "a"}, {"days", 1}}, json{{"app", "b"}, {"days", 3}},
                                  json{{"app", "c"}, {"days", 5}}, json{{"app", "d"}, {"days", 6}}})},
                    {"proposal_prefs", "They usually take pauses."}};
    EXPECT_EQ(AIEngine::build_analyze_grounding(c),
              "\n  Today's mission: Write\n"
              "  Where they've drifted today (relative counts, not minutes): steam (x4), discord (x0)\n"
              "  Recurring pattern across recent days: b (3 of 7 days), c (5 of 7 days)\n"
              "  Track record with them: They usually take pauses.\n"
              "  (don't offer an action they usually decline unless you're sure it helps right now)\n");
    EXPECT_EQ(AIEngine::build_analyze_grounding(json::object()), "");
}

TEST_F(ScreenTest, ScreenMatchesReadsTheFirstWord) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"Yes.", true},     {"yes", true},          {"Nope", false},       {"No, it is not", false},
        {"Maybe", std::nullopt}, {"I don't know", std::nullopt}, {"not sure", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [reply, expected] : cases) {
        fake.push(says(reply));
        EXPECT_EQ(engine->screen_matches("  the landing page ", ctx()), expected) << reply;
    }
    ASSERT_EQ(fake.count(), std::size(cases));
    EXPECT_EQ(body(0)["max_tokens"], 5);
    EXPECT_EQ(prompt(0).rfind("The user is trying to stay focused on: \"the landing page\".\nLook at the screen.", 0),
              0u);
    // Screenshots off: nothing, without a request.
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, false);
    EXPECT_EQ(engine->screen_matches("x", ctx()), std::nullopt);
    EXPECT_EQ(fake.count(), std::size(cases));
}

TEST_F(ScreenTest, AskAboutScreenshot) {
    fake.push(says("  It is a stack trace.  "));
    const auto a = engine->ask_about_screenshot("aW1n", "  ");
    EXPECT_EQ(a.text, "It is a stack trace.");
    EXPECT_FALSE(a.screenshots_off);
    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-sonnet-5-5");
    EXPECT_EQ(b["max_tokens"], 900);
    EXPECT_FALSE(b.contains("thinking"));
    EXPECT_EQ(b["messages"][0]["content"][0]["source"]["data"], "aW1n");
    EXPECT_NE(prompt(0).find("\n\nNo specific request \u2014 figure out what would help most.\n\nLook at the image"),
              std::string::npos);
    fake.push(says("Fix the import."));
    EXPECT_EQ(engine->ask_about_screenshot("aW1n", " why? ").text, "Fix the import.");
    EXPECT_NE(prompt(1).find("Their request: why?\n\n"), std::string::npos);

    // The switch for pictures to the cloud is off: nothing sent, and said so.
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, false);
    const auto off = engine->ask_about_screenshot("aW1n", "why?");
    EXPECT_TRUE(off.screenshots_off);
    EXPECT_EQ(off.text, "");
    // Fully local: "" and nothing sent.
    config.set({"settings", "privacy_mode"}, "fully_local");
    const auto local = engine->ask_about_screenshot("aW1n", "why?");
    EXPECT_EQ(local.text, "");
    EXPECT_FALSE(local.screenshots_off);
    EXPECT_EQ(fake.count(), 2u);
}

TEST_F(ScreenTest, TheRouterReachesTheEngineThroughTheCloudProvider) {
    const auto chain = engine->providers().chain_for("classify_activity");
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->name(), "claude");
    EXPECT_TRUE(chain[1]->is_available());
    fake.push(verdict({{"state", "probably_distracted"}, {"confidence", 0.7}, {"doing", "Reading about sieges"}}));
    // The rules answer first in the router's own walk; the monitor skips them.
    const auto v = chain[1]->classify_activity(ctx(), mission());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->state, "probably_distracted");
    EXPECT_EQ(v->doing, "Reading about sieges");
    EXPECT_EQ(v->for_title, "Castle sieges");
    config.set({"settings", "privacy_mode"}, "fully_local");
    orvane::ai::ClaudeProvider cloud(*engine);
    EXPECT_FALSE(cloud.is_available());
}

}  // namespace
