// The nudge sentence against the fake Messages server: the request it sends,
// the answers it passes on, its fixed sentences, its gates, the firmness
// count and the offline flag.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QImage>

#include "ai/ai_engine.h"
#include "ai/net_state.h"
#include "ai/nudge_message.h"
#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/fake_messages_server.h"
#include "fakes/test_util.h"
#include "monitor/quieting.h"
#include "monitor/screen_capture.h"
#include "oslayer/fake/fake_os.h"

using orvane::ConfigManager;
using orvane::json;
using orvane::ai::AIEngine;
using orvane::ai::EngineOptions;
using orvane::os::fake::FakeStackWindow;
using orvane::test::FakeMessagesServer;
namespace net_state = orvane::ai::net_state;

namespace {

constexpr const char* kKey = "sk-personal-key";
constexpr const char* kWarnFallback = "You've been on Firefox for a while. Time to refocus?";

FakeStackWindow message_window(std::uint64_t handle, orvane::os::ScreenRect rect, std::string title, std::int64_t pid = 100) {
    FakeStackWindow w;
    w.handle = handle;
    w.rect = rect;
    w.title = std::move(title);
    w.pid = pid;
    return w;
}

struct NudgeTest : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    orvane::test::TempDir dir;
    orvane::ManualClock clock;
    orvane::ScopedClock scoped{clock};
    FakeMessagesServer fake;
    ConfigManager config{dir.file("config.json")};
    std::unique_ptr<AIEngine> engine;

    NudgeTest() {
        clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        orvane::quiet::reset_gate_memory();
        net_state::mark_online();
        EngineOptions o;
        o.vendor_base_url = fake.base_url();
        o.http.connect_timeout_ms = 400;
        o.http.total_timeout_ms = 3000;
        o.http.retry_delay_s = 0.05;
        o.hosted_token = [] { return std::string(); };
        engine = std::make_unique<AIEngine>(config, o);
        config.set({"auth_mode"}, "byok");
        config.set_api_key(kKey);
        // One monitor; the judged browser window, an editor behind it.
        fp.fake.screen_grabber.set_monitors({{0, 0, 1600, 900}, {0, 0, 1600, 900}});
        fp.fake.window_stack.set_process(100, "firefox");
        fp.fake.window_stack.set_process(200, "editor");
        fp.fake.window_stack.set_windows(
            {message_window(77, {0, 0, 1000, 900}, "Castle sieges explained"), message_window(78, {800, 0, 1600, 900}, "index.html", 200)});
        fp.fake.window_stack.set_foreground(77);
    }
    static json context() {
        return {{"app", "firefox"}, {"window_title", "Castle sieges explained"}, {"hwnd", 77},
                {"main_goal", "Ship the landing page"}};
    }
    static FakeMessagesServer::Reply says(const std::string& text) {
        FakeMessagesServer::Reply r;
        r.body = FakeMessagesServer::message(text, json{{"input_tokens", 900}, {"output_tokens", 12}});
        return r;
    }
    static FakeMessagesServer::Reply status(int code) {
        FakeMessagesServer::Reply r;
        r.status = code;
        r.body = FakeMessagesServer::error_body("api_error", "upstream unavailable");
        return r;
    }
    json last_content() const {
        const auto got = fake.requests();
        return got.empty() ? json() : got.back().json_body()["messages"][0]["content"];
    }
    std::string last_prompt() const {
        const json c = last_content();
        return c.is_array() && !c.empty() ? c.back().value("text", "") : std::string();
    }
    int nudges_counted() const {
        return config.get({"state", "firmness_history"}, json::object()).value("2026-12-14", 0);
    }
};

TEST_F(NudgeTest, TheRequestAndItsScreenshot) {
    fake.push(says("  Castle sieges again?  The landing page hero is waiting.  "));
    // The net under every sentence the person reads folds the double blank.
    EXPECT_EQ(engine->get_message(context(), "warn"), "Castle sieges again? The landing page hero is waiting.");
    ASSERT_EQ(fake.count(), 1u);
    const json body = fake.requests()[0].json_body();
    EXPECT_EQ(body["model"], "claude-haiku-5-5");
    EXPECT_EQ(body["max_tokens"], 300);
    EXPECT_EQ(body["thinking"], json({{"type", "disabled"}}));
    for (const char* k : {"temperature", "top_p", "top_k", "system"}) EXPECT_FALSE(body.contains(k)) << k;
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    const json content = body["messages"][0]["content"];
    ASSERT_EQ(content.size(), 2u);
    // The image first, the text last.
    EXPECT_EQ(content[0]["type"], "image");
    EXPECT_EQ(content[0]["source"]["type"], "base64");
    EXPECT_EQ(content[0]["source"]["media_type"], "image/jpeg");
    QImage img;
    ASSERT_TRUE(img.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(content[0]["source"]["data"])),
                                 "JPEG"));
    EXPECT_EQ(img.size(), QSize(1024, 576));
    EXPECT_EQ(content[1]["type"], "text");
    const std::string prompt = content[1]["text"];
    EXPECT_EQ(prompt, engine->build_prompt(context(), "warn", json::object(), {true, true}));
    EXPECT_EQ(prompt.find(orvane::screen::HIDDEN_WINDOWS_NOTE), std::string::npos);
    // The usage reached the ledger under the small model.
    EXPECT_EQ(orvane::ai::usage_stats::current_month_summary(dir.file("usage_stats.json")).by_model["claude-haiku-5-5"].input_tokens, 900);
    EXPECT_EQ(fake.requests()[0].key(), kKey);
}

TEST_F(NudgeTest, WhatRidesAlongWithThePrompt) {
    // A private window beside the judged one: blacked out and noted.
    fp.fake.window_stack.set_windows({message_window(77, {0, 0, 1000, 900}, "Castle sieges explained"),
                                      message_window(78, {800, 0, 1600, 900}, "My Bank - statements", 200)});
    engine->get_message(context(), "warn");
    EXPECT_EQ(last_content().size(), 2u);
    const std::string note = std::string("\n") + orvane::screen::HIDDEN_WINDOWS_NOTE;
    EXPECT_EQ(last_prompt().substr(last_prompt().size() - note.size()), note);

    // The judged window itself private: no picture, so no box, no note and
    // no claim of an attached screenshot.
    fp.fake.window_stack.set_windows({message_window(77, {0, 0, 1000, 900}, "Castle sieges explained"),
                                      message_window(78, {800, 0, 1600, 900}, "index.html", 200)});
    // The stack finds the judged window private (the user's list names its
    // process) while the context names another application.
    config.set({"settings", "sensitive_app_exclusions"}, json::array({"firefox"}));
    json other = context();
    other["app"] = "code";
    const int grabs = fp.fake.screen_grabber.grabs();
    engine->get_message(other, "warn");
    EXPECT_EQ(fp.fake.screen_grabber.grabs(), grabs);
    ASSERT_EQ(last_content().size(), 1u);
    EXPECT_EQ(last_prompt(), engine->build_prompt(other, "warn", json::object(), {false, false}));
    config.set({"settings", "sensitive_app_exclusions"}, json::array());

    // The screenshot gate refuses: the same, without a grab.
    config.set({"settings", "screenshot_analysis"}, false);
    engine->get_message(context(), "warn");
    ASSERT_EQ(last_content().size(), 1u);
    EXPECT_EQ(last_prompt().find("A screenshot is attached."), std::string::npos);
    EXPECT_NE(last_prompt().find("what the window title shows"), std::string::npos);
    EXPECT_EQ(fp.fake.screen_grabber.grabs(), grabs);
    config.set({"settings", "screenshot_analysis"}, true);

    // A minimised judged window: the picture without a box.
    auto minimised = message_window(77, {0, 0, 1000, 900}, "Castle sieges explained");
    minimised.minimised = true;
    fp.fake.window_stack.set_windows({minimised, message_window(78, {800, 0, 1600, 900}, "index.html", 200)});
    engine->get_message(context(), "warn");
    ASSERT_EQ(last_content().size(), 2u);
    EXPECT_EQ(last_prompt(), engine->build_prompt(context(), "warn", json::object(), {true, false}));
}

TEST_F(NudgeTest, AnswersAndTheOfflineFlag) {
    struct Case {
        const char* name;
        std::vector<FakeMessagesServer::Reply> script;
        std::string kind;
        std::string expected;
        bool offline_after;
    } cases[] = {
        {"SKIP passes through", {says("SKIP")}, "warn", "SKIP", false},
        {"blank gives the fallback", {says("   \n ")}, "warn", kWarnFallback, false},
        {"dashes are netted", {says("Castle sieges \u2014 again?")}, "warn", "Castle sieges, again?", false},
        {"a 503 gives the fallback and marks offline", {status(503), status(503)}, "warn", kWarnFallback, true},
        {"the next answer clears it", {says("Back to it?")}, "warn", "Back to it?", false},
        {"a 400 is no outage", {status(400)}, "hard_block", "Firefox was closed. Time to get back on track.", false},
        {"a failed celebration", {status(503), status(503)}, "celebrate_focus", "Keep up the great work!", true},
    };
    for (const auto& c : cases) {
        for (const auto& r : c.script) fake.push(r);
        EXPECT_EQ(engine->get_message(context(), c.kind), c.expected) << c.name;
        EXPECT_EQ(net_state::is_offline(), c.offline_after) << c.name;
    }
}

TEST_F(NudgeTest, NoRequestWhenTheCloudMayNotBeAsked) {
    struct Case {
        const char* name;
        std::function<void()> set, unset;
        json context;
        std::string expected;
    } cases[] = {
        {"no client", [&] { config.set_api_key(""); }, [&] { config.set_api_key(kKey); }, context(), kWarnFallback},
        {"all quiet", [&] { orvane::quiet::set_all(config, true); }, [&] { orvane::quiet::set_all(config, false); },
         context(), kWarnFallback},
        {"a sensitive window", {}, {}, {{"app", "keepassxc.exe"}, {"window_title", "Passwords.kdbx"}, {"hwnd", 77}},
         "You've been on [sensitive app] for a while. Time to refocus?"},
        {"fully local", [&] { config.set({"settings", "privacy_mode"}, "fully_local"); },
         [&] { config.set({"settings", "privacy_mode"}, "balanced"); }, context(), kWarnFallback},
        {"no application named", [&] { config.set_api_key(""); }, [&] { config.set_api_key(kKey); }, json::object(),
         "You've been on this app for a while. Time to refocus?"},
    };
    for (const auto& c : cases) {
        if (c.set) c.set();
        EXPECT_EQ(engine->get_message(c.context, "warn"), c.expected) << c.name;
        EXPECT_EQ(fake.count(), 0u) << c.name;
        EXPECT_EQ(fp.fake.screen_grabber.grabs(), 0) << c.name;
        if (c.unset) c.unset();
    }
}

// One distraction nudge is counted for a warning and a close, before any
// gate; the other kinds are not counted.
TEST_F(NudgeTest, FirmnessCountsDriftNudgesBeforeTheGates) {
    config.set_api_key("");
    struct Case {
        const char* kind;
        int counted;
    } cases[] = {{"warn", 1}, {"hard_block", 1}, {"celebrate_focus", 0}, {"encourage", 0}, {"idle_return", 0}};
    for (const auto& c : cases) {
        const int before = nudges_counted();
        engine->get_message(context(), c.kind);
        EXPECT_EQ(nudges_counted() - before, c.counted) << c.kind;
    }
    orvane::quiet::set_all(config, true);
    engine->get_message(context(), "warn");
    EXPECT_EQ(nudges_counted(), 3);
}

// Everything the monitor gathers about the day reaches the prompt through
// the seam.
TEST_F(NudgeTest, TheSeamsSituationReachesThePrompt) {
    const json situation = {
        {"profile", {{"long_term_goals", "Launch a design studio"}}},
        {"memory", json::array({{{"content", "Works best with music on"}}})},
        {"today_stats", {{"focused_minutes", 84}, {"distracted_minutes", 21}, {"tasks_completed", 2}}},
        {"recent_activity", json::array({{{"app_name", "Terminal"}, {"classification", "on_task"}}})},
        {"context_thread", json::array({"10:02 on Editor: index.html (on task)"})},
        {"wind_down", {{"active", true}, {"remaining_min", 30}}},
        {"time_block", {{"label", "Deep work"}, {"remaining_min", 17}}},
    };
    orvane::AIEngine& seam = *engine;
    seam.get_message(context(), "warn", situation);
    const std::string prompt = last_prompt();
    for (const char* part : {"  Long-term goals: Launch a design studio", "    - Works best with music on",
                             "  Today so far: 84m focused, 21m distracted, 2 task(s) done", "    - Terminal [on task]",
                             "    10:02 on Editor: index.html (on task)", "about 30 min remain",
                             "the block right now is 'Deep work' (~17 min left)"})
        EXPECT_NE(prompt.find(part), std::string::npos) << part;
}

}  // namespace
