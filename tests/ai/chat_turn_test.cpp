// One chat turn against the fake Messages server: the request, the reading
// of the answer with its one corrective call, the streamed reply, the
// screen, privacy, fully local mode, and one turn over the real stores.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/chat_request.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/situation.h"
#include "core/log_capture.h"
#include "engine_fixture.h"
#include "monitor/privacy.h"
#include "monitor/screen_capture.h"

using orvane::json;
using orvane::ai::ChatInputs;
using orvane::ai::ChatResult;
using orvane::test::FakeMessagesServer;
using Reply = FakeMessagesServer::Reply;

namespace {

json user(const std::string& text) { return {{"role", "user"}, {"content", text}}; }
json assistant(const std::string& text) { return {{"role", "assistant"}, {"content", text}}; }

std::string answer(const std::string& reply, const json& changes = json::array()) {
    return json{{"reply", reply}, {"changes", changes}}.dump();
}

// A stream of the answer a few characters per event, the wire text then cut
// into pieces that end in the middle of events.
std::vector<std::string> trickle(const std::string& text, std::size_t per_event = 3, std::size_t per_write = 11) {
    json start = FakeMessagesServer::message("", json{{"input_tokens", 40}, {"output_tokens", 1}}, "claude-sonnet-5-5");
    start["content"] = json::array();
    start["stop_reason"] = nullptr;
    std::string wire = FakeMessagesServer::event("message_start", {{"type", "message_start"}, {"message", start}});
    wire += FakeMessagesServer::event("content_block_start", {{"type", "content_block_start"},
                                                              {"index", 0},
                                                              {"content_block", {{"type", "text"}, {"text", ""}}}});
    for (std::size_t i = 0; i < text.size(); i += per_event)
        wire += FakeMessagesServer::event(
            "content_block_delta",
            {{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", text.substr(i, per_event)}}}});
    wire += FakeMessagesServer::event("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}});
    wire += FakeMessagesServer::event("message_delta", {{"type", "message_delta"},
                                                        {"delta", {{"stop_reason", "end_turn"}}},
                                                        {"usage", {{"output_tokens", 30}}}});
    wire += FakeMessagesServer::event("message_stop", {{"type", "message_stop"}});
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < wire.size(); i += per_write) chunks.push_back(wire.substr(i, per_write));
    return chunks;
}

struct ChatTest : orvane::test::EngineFixture {
    json history = json::array({user("hi"), assistant("Hey."), user("How is my day going so far")});

    std::string stable(std::size_t i) const { return body(i)["system"][0].value("text", ""); }
    std::string live(std::size_t i) const { return body(i)["system"][1].value("text", ""); }
    void screenshots_on() { config.set({"settings", "cloud_screenshot_analysis_enabled"}, true); }
};

TEST_F(ChatTest, CallerErrors) {
    for (const json& h : {json::array(), json::array({user("a"), assistant("b")})}) {
        try {
            engine->chat(h, json::object());
            ADD_FAILURE() << "no error for " << h.dump();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "history must end with a user message");
        }
    }
    drop_key();
    try {
        engine->chat(history, json::object());
        ADD_FAILURE() << "no error without a key";
    } catch (const orvane::ai::NoAuthError& e) {
        EXPECT_STREQ(e.what(), orvane::ai::NO_AUTH_KEY);
    }
    config.set({"auth_mode"}, "hosted");
    engine->invalidate_client();
    EXPECT_THROW(
        {
            try {
                engine->chat(history, json::object());
            } catch (const orvane::ai::NoAuthError& e) {
                EXPECT_STREQ(e.what(), orvane::ai::NO_AUTH_HOSTED);
                throw;
            }
        },
        orvane::ai::NoAuthError);
    EXPECT_EQ(fake.count(), 0u);
}

TEST_F(ChatTest, TheRequest) {
    orvane::test::LogCapture log;
    json long_history = json::array();
    for (int i = 0; i < 24; ++i) long_history.push_back(i % 2 ? assistant("a" + std::to_string(i)) : user("u" + std::to_string(i)));
    long_history.push_back(user("How is my day going so far"));
    fake.push(says(answer("Steady so far."), json{{"input_tokens", 50}, {"output_tokens", 9},
                                                  {"cache_creation_input_tokens", 1200}}));
    const json ctx = {{"app", "Code"}, {"time_spent_minutes", 12.6},
                      {"running_apps", json::array({"Slack", "KeePassXC.exe", "Spotify"})}};
    const ChatResult r = engine->chat(long_history, ctx);
    EXPECT_EQ(r.reply, "Steady so far.");
    EXPECT_TRUE(r.changes.empty());
    ASSERT_EQ(fake.count(), 1u);
    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-sonnet-5-5");
    EXPECT_EQ(b["max_tokens"], 8192);
    EXPECT_FALSE(b.contains("stream"));
    EXPECT_FALSE(b.contains("thinking"));
    const json schema = b["output_config"]["format"]["schema"];
    EXPECT_EQ(b["output_config"]["effort"], "medium");
    EXPECT_EQ(b["output_config"]["format"]["type"], "json_schema");
    EXPECT_EQ(schema["type"], "object");
    EXPECT_EQ(schema["properties"]["reply"], json({{"type", "string"}}));
    EXPECT_EQ(schema["properties"]["changes"]["type"], "array");
    EXPECT_EQ(schema["properties"]["changes"]["items"], json({{"type", "string"}}));
    EXPECT_EQ(schema["required"], json::array({"reply", "changes"}));
    EXPECT_EQ(schema["additionalProperties"], false);
    EXPECT_EQ(schema["properties"].size(), 2u);
    // Two system blocks, only the first cached.
    ASSERT_EQ(b["system"].size(), 2u);
    EXPECT_EQ(b["system"][0]["cache_control"], json({{"type", "ephemeral"}}));
    EXPECT_FALSE(b["system"][1].contains("cache_control"));
    // The last 20 messages as they came.
    ASSERT_EQ(b["messages"].size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(b["messages"][i], long_history[i + 5]);

    const std::string s = stable(0);
    EXPECT_EQ(s.rfind("You are Orvane - the user's focus companion.", 0), 0u);
    EXPECT_NE(s.find("\n\nToday is Monday, December 14, 2026 (2026-12-14), the user's local date.  Reason about any "
                     "dates or timeframes the user mentions relative to today.\n\n"),
              std::string::npos);
    EXPECT_NE(s.find("BEGIN SELF-KNOWLEDGE\n"), std::string::npos);
    EXPECT_NE(s.find("\nEND SELF-KNOWLEDGE\n\n## How you talk\n- No emojis, ever.  Words only."), std::string::npos);
    EXPECT_NE(s.find("No profile yet - just be supportive and friendly."), std::string::npos);
    EXPECT_TRUE(s.ends_with("Respond with ONLY valid JSON:\n{\"reply\": \"your message\", \"changes\": []}"));
    // Other apps pass the privacy net: the password manager is never named.
    const std::string l = live(0);
    EXPECT_EQ(l.rfind("Current context: active app is 'Code' (13 min on it). Other open apps: Slack, Spotify.\n\n", 0),
              0u)
        << l;
    EXPECT_NE(l.find("THEIR RULES RIGHT NOW"), std::string::npos);
    EXPECT_NE(l.find("REPLY FORMAT: respond with ONLY one valid JSON object"), std::string::npos);
    EXPECT_EQ(l.find("SCREEN REQUEST BLOCKED"), std::string::npos);
    EXPECT_TRUE(r.changes_need_confirmation);
    EXPECT_EQ(log.infos("chat() cache: created=1200 read=0 input=50 output=9"), 1);

    // Later the same day, with an activity thread: the stable block is the
    // same to the byte; the thread is in the live block, its last 14 lines.
    clock.advance(3 * 3600);
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i) lines.push_back("[09:" + std::to_string(10 + i) + "] line " + std::to_string(i));
    engine->set_context_thread_provider([lines] { return lines; });
    engine->set_block_countdowns_provider([] { return std::string("BLOCKS (live, in memory): none"); });
    fake.push(says(answer("Still fine.")));
    const ChatResult r2 = engine->chat(history, json{{"app", "Code"}});
    EXPECT_EQ(stable(1), s);
    const std::string l2 = live(1);
    EXPECT_EQ(l2.rfind("Current context: active app is 'Code' (0 min on it).\n\n", 0), 0u) << l2;
    EXPECT_NE(l2.find("RECENT ACTIVITY THREAD (what they've been doing on this machine, oldest to newest):\n  [09:16] "
                      "line 6\n"),
              std::string::npos);
    EXPECT_EQ(l2.find("line 5\n"), std::string::npos);
    EXPECT_NE(l2.find("  [09:29] line 19\nUse it whenever they reference recent work"), std::string::npos);
    EXPECT_NE(l2.find("\n\nBLOCKS (live, in memory): none\n\nREPLY FORMAT:"), std::string::npos);
    EXPECT_TRUE(r2.changes_need_confirmation);  // the thread came from the screen
    // No cache figures, no cache line.
    EXPECT_EQ(log.infos("chat() cache:"), 1);

    // Nothing from the screen: the caller's own confirmation choice stands.
    engine->set_context_thread_provider(nullptr);
    fake.push(says(answer("Ok.")));
    EXPECT_FALSE(engine->chat(history, json{{"app", "Code"}}).changes_need_confirmation);
}

TEST_F(ChatTest, ReadingTheAnswer) {
    orvane::test::LogCapture log;
    // Two change strings in order; a change that is not JSON is dropped and counted.
    fake.push(says(answer("Added both.", json::array({R"({"action": "add_task", "title": "Call Ana"})", "oops {",
                                                       R"({"action": "add_task", "title": "Buy milk"})"}))));
    ChatResult r = engine->chat(history, json::object());
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_EQ(r.reply, "Added both.");
    ASSERT_EQ(r.changes.size(), 2u);
    EXPECT_EQ(r.changes[0], json({{"action", "add_task"}, {"title", "Call Ana"}}));
    EXPECT_EQ(r.changes[1]["title"], "Buy milk");
    EXPECT_EQ(log.infos("chat() dropped 1 change(s) that were not action objects"), 1);

    // Prose without a claim is the reply; empty prose is "...".
    fake.push(says("Sounds like a plan, enjoy it."));
    r = engine->chat(history, json::object());
    EXPECT_EQ(r.reply, "Sounds like a plan, enjoy it.");
    EXPECT_TRUE(r.changes.empty());
    fake.push(says("{\"reply\": "));  // not JSON, no claim
    EXPECT_EQ(engine->chat(history, json::object()).reply, "{\"reply\":");
    Reply blank = says("x");
    blank.body["content"] = json::array({json{{"type", "text"}, {"text", "   "}}});
    fake.push(blank);
    EXPECT_EQ(engine->chat(history, json::object()).reply, "...");
    EXPECT_EQ(fake.count(), 4u);
    EXPECT_EQ(log.infos("chat() got non-JSON response"), 3);
}

TEST_F(ChatTest, TheCorrectiveCall) {
    orvane::test::LogCapture log;
    struct Case {
        std::string first;
        std::string second;
        std::string reply;
        std::size_t changes;
    } cases[] = {
        // All changes lost, though the reply claims nothing: an offer comes back.
        {answer("Here's the plan.", json::array({"not an action"})), answer("Want me to add it?"), "Want me to add it?",
         0},
        // A claim with no changes, then the real change.
        {answer("Done - it's blocked now."),
         answer("Done - it's blocked now.", json::array({R"({"action": "add_blocked_app", "value": "steam"})"})),
         "Done - it's blocked now.", 1},
        // A claim twice: the correction.
        {answer("Done - it's blocked now."), answer("All set, it's blocked."), orvane::ai::CHAT_CORRECTION, 0},
        // A prose claim, then an answer that cannot be read: the correction.
        {"I've blocked it for you.", "still not json", orvane::ai::CHAT_CORRECTION, 0},
        // An empty second reply keeps the first one's words.
        {answer("I'll block it."), answer("", json::array({R"({"action": "add_blocked_app", "value": "steam"})"})),
         "I'll block it.", 1},
    };
    std::size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        fake.push(says(c.first));
        fake.push(says(c.second));
        const ChatResult r = engine->chat(history, json::object());
        requests += 2;
        ASSERT_EQ(fake.count(), requests);
        EXPECT_EQ(r.reply, c.reply);
        EXPECT_EQ(r.changes.size(), c.changes);
        const json retry = body(requests - 1);
        EXPECT_FALSE(retry.contains("stream"));
        EXPECT_EQ(retry["system"], body(requests - 2)["system"]);
        EXPECT_EQ(retry["output_config"], body(requests - 2)["output_config"]);
        const json m = retry["messages"];
        ASSERT_EQ(m.size(), history.size() + 2);
        EXPECT_EQ(m[m.size() - 2], assistant(c.first));
        EXPECT_EQ(m.back()["role"], "user");
        EXPECT_EQ(m.back()["content"], orvane::ai::CHAT_INTEGRITY_CHECK);
    }
    EXPECT_EQ(log.infos("chat() honesty guard: success claim with empty changes"), 5);

    // A failed corrective call is logged and gives the correction.
    fake.push(says(answer("I've muted them.")));
    Reply failed;
    failed.status = 400;
    failed.body = FakeMessagesServer::error_body("invalid_request_error", "bad");
    fake.push(failed);
    EXPECT_EQ(engine->chat(history, json::object()).reply, orvane::ai::CHAT_CORRECTION);
    EXPECT_EQ(log.warnings("chat() honesty retry failed: Error code: 400"), 1);
    // A failed first call reaches the caller.
    fake.push(failed);
    EXPECT_THROW(engine->chat(history, json::object()), orvane::ai::MessagesError);
}

TEST_F(ChatTest, StreamedPartialReplies) {
    const std::string shown = "Sure - I said \\\"hi\\\" and caf\\u00e9 too.";  // as JSON writes it
    const std::string text = "{\"reply\": \"" + shown +
                             "\", \"changes\": [\"{\\\"action\\\": \\\"add_task\\\", \\\"title\\\": \\\"Hi\\\"}\"]}";
    Reply r;
    r.chunks = trickle(text);
    fake.push(r);
    std::vector<std::string> seen;
    ChatInputs in;
    in.on_partial_reply = [&](const std::string& t) {
        seen.push_back(t);
        throw std::runtime_error("a failing display never stops the stream");
    };
    const ChatResult got = engine->chat(history, json::object(), in);
    const std::string want = "Sure - I said \"hi\" and caf\u00e9 too.";
    EXPECT_EQ(got.reply, want);
    ASSERT_EQ(got.changes.size(), 1u);
    EXPECT_EQ(got.changes[0]["title"], "Hi");
    // The streamed request is the plain one plus "stream".
    const json b = body(0);
    EXPECT_EQ(b["stream"], true);
    EXPECT_EQ(b["model"], "claude-sonnet-5-5");
    EXPECT_EQ(b["max_tokens"], 8192);
    EXPECT_EQ(b["output_config"], json({{"format", orvane::ai::chat_reply_format()}, {"effort", "medium"}}));
    ASSERT_EQ(b["system"].size(), 2u);
    EXPECT_EQ(b["system"][0]["cache_control"], json({{"type", "ephemeral"}}));
    EXPECT_FALSE(b["system"][1].contains("cache_control"));
    EXPECT_EQ(b["messages"], history);
    ASSERT_GT(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].empty());
        EXPECT_EQ(want.rfind(seen[i], 0), 0u) << seen[i];  // a prefix of the reply
        if (i > 0) {
            EXPECT_GT(seen[i].size(), seen[i - 1].size());
        }
    }
    EXPECT_EQ(seen.back(), want);  // and nothing of the changes after it
}

TEST_F(ChatTest, AStreamThatBreaksOff) {
    const std::string text = answer("I'll add the call to your list right away, then check back.",
                                    json::array({R"({"action": "add_task", "title": "Call"})"}));
    Reply r;
    r.chunks = trickle(text);
    r.cut_after = static_cast<int>(r.chunks.size()) / 2;
    fake.push(r);
    std::vector<std::string> seen;
    ChatInputs in;
    in.on_partial_reply = [&](const std::string& t) { seen.push_back(t); };
    const ChatResult got = engine->chat(history, json::object(), in);
    ASSERT_FALSE(seen.empty());
    // What was shown, marked as cut off; no changes and no corrective call.
    EXPECT_EQ(got.reply, seen.back() + " (The answer was cut off.)");
    EXPECT_EQ(got.reply.find('{'), std::string::npos);
    EXPECT_TRUE(got.changes.empty());
    EXPECT_EQ(fake.count(), 1u);

    // Nothing arrived: the failure reaches the caller.
    Reply down;
    down.status = 529;
    down.body = FakeMessagesServer::error_body("overloaded_error", "Overloaded");
    fake.push(down);
    EXPECT_THROW(engine->chat(history, json::object(), in), orvane::ai::MessagesError);
}

TEST_F(ChatTest, PrivateWindowAndFullyLocalMode) {
    fake.push(says(answer("Ok.")));
    const json ctx = {{"app", "keepassxc"}, {"window_title", "Vault"}, {"running_apps", json::array({"Slack"})}};
    engine->chat(history, ctx);
    const std::string l = live(0);
    const std::string hidden = orvane::privacy::safe_app("keepassxc", true);
    EXPECT_EQ(l.rfind("Current context: active app is '" + hidden + "' (0 min on it).\n\n", 0), 0u) << l;
    EXPECT_EQ(l.find("Slack"), std::string::npos);
    EXPECT_EQ(l.find("keepass"), std::string::npos);
    EXPECT_EQ(l.find("Vault"), std::string::npos);

    config.set({"settings", "privacy_mode"}, "fully_local");
    bool partial = false;
    ChatInputs in;
    in.on_partial_reply = [&](const std::string&) { partial = true; };
    const ChatResult r = engine->chat(history, json::object(), in);
    EXPECT_EQ(r.reply, "(local model is unavailable right now. Open Settings, Account, Local AI and try 'Test selected "
                       "model'.)");
    EXPECT_TRUE(r.changes.empty());
    EXPECT_FALSE(partial);
    EXPECT_EQ(fake.count(), 1u);
}

// ------------------------------------------------------------------ the screen

orvane::os::fake::FakeStackWindow window(std::uint64_t handle, orvane::os::ScreenRect rect, std::string title,
                                         std::int64_t pid) {
    orvane::os::fake::FakeStackWindow w;
    w.handle = handle;
    w.rect = rect;
    w.title = std::move(title);
    w.pid = pid;
    return w;
}

struct ChatScreenTest : ChatTest {
    ChatScreenTest() {
        fp.fake.screen_grabber.set_monitors({{0, 0, 1600, 900}, {0, 0, 1600, 900}});
        fp.fake.window_stack.set_process(100, "editor");
        fp.fake.window_stack.set_process(200, "keepassxc");
        fp.fake.window_stack.set_windows({window(77, {0, 0, 1600, 900}, "main.cpp", 100)});
        fp.fake.window_stack.set_foreground(77);
    }
    json last_content(std::size_t i) const { return body(i)["messages"].back()["content"]; }
};

TEST_F(ChatScreenTest, AFreshCaptureRidesAlongWhenTheGateAllows) {
    screenshots_on();
    json h = json::array({user("what's on my screen?")});
    fake.push(says(answer("An editor.")));
    const ChatResult r = engine->chat(h, json{{"app", "editor"}});
    EXPECT_TRUE(engine->last_turn_used_vision());
    EXPECT_TRUE(r.changes_need_confirmation);
    json c = last_content(0);
    ASSERT_TRUE(c.is_array());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0]["type"], "image");
    EXPECT_EQ(c[0]["source"]["type"], "base64");
    EXPECT_EQ(c[0]["source"]["media_type"], "image/jpeg");
    EXPECT_FALSE(c[0]["source"]["data"].get<std::string>().empty());
    EXPECT_EQ(c[1], json({{"type", "text"}, {"text", "what's on my screen?"}}));

    // A private window beside it is blacked out, and the note says so.
    fp.fake.window_stack.set_windows(
        {window(77, {0, 0, 1000, 900}, "main.cpp", 100), window(78, {1000, 0, 1600, 900}, "Vault", 200)});
    fake.push(says(answer("An editor.")));
    engine->chat(h, json{{"app", "editor"}});
    c = last_content(1);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]["type"], "image");
    EXPECT_EQ(c[1]["text"].get<std::string>().rfind("SCREENSHOT NOTE (the user did not type this)", 0), 0u);
    EXPECT_EQ(c[2]["text"], "what's on my screen?");

    // A message that is not about the screen takes none.
    fake.push(says(answer("Fine.")));
    engine->chat(json::array({user("thanks")}), json{{"app", "editor"}});
    EXPECT_TRUE(last_content(2).is_string());
    EXPECT_FALSE(engine->last_turn_used_vision());
}

TEST_F(ChatScreenTest, WhereILeftOffAddsTwoEarlierCaptures) {
    screenshots_on();
    // Captures 400, 300 and 200 s ago; the fresh one pushes the oldest out
    // of the ring of three.
    for (double back : {400.0, 300.0, 200.0}) {
        clock.advance(-back);
        ASSERT_TRUE(engine->take_screenshot().image);
        clock.advance(back);
    }
    const json h = json::array({user("Can you see where I left off on this screen?")});
    fake.push(says(answer("You were in main.cpp.")));
    engine->chat(h, json{{"app", "editor"}});
    json c = last_content(0);
    ASSERT_TRUE(c.is_array());
    ASSERT_EQ(c.size(), 4u);  // the two from 300 and 200 s ago, the fresh one, the words
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i]["type"], "image");
    EXPECT_EQ(c[3]["type"], "text");

    // Right after: of the ring (200 s ago, two fresh ones) one is old enough.
    fake.push(says(answer("Same place.")));
    engine->chat(h, json{{"app", "editor"}});
    EXPECT_EQ(last_content(1).size(), 3u);
    // Without words that look back, the fresh capture alone.
    fake.push(says(answer("An editor.")));
    engine->chat(json::array({user("what is this error on screen")}), json{{"app", "editor"}});
    EXPECT_EQ(last_content(2).size(), 2u);
}

// The review's decision rides in the turn and dies with it: the engine
// keeps no image or skip, and while reviews are asked for a turn without
// one (a surface that runs no review, a screen check) takes no picture.
TEST_F(ChatScreenTest, TheReviewDecisionBelongsToItsTurn) {
    screenshots_on();
    const json h = json::array({user("what's on my screen?")});
    const auto turn = [&](std::optional<std::optional<std::string>> reviewed) {
        ChatInputs in;
        if (reviewed) in.reviewed_screenshot = orvane::ai::ReviewedScreenshot{*reviewed};
        fake.push(says(answer("Seen.")));
        engine->chat(h, json{{"app", "editor"}}, in);
        return last_content(fake.requests().size() - 1);
    };
    config.set({"settings", "ask_before_cloud_screenshots"}, true);
    // Approved: that image, no new grab.
    json c = turn(std::optional<std::string>("APPROVEDIMAGE"));
    ASSERT_TRUE(c.is_array());
    EXPECT_EQ(c[0]["source"]["data"], "APPROVEDIMAGE");
    EXPECT_TRUE(engine->last_turn_used_vision());
    // Skipped: words only.
    EXPECT_TRUE(turn(std::optional<std::string>()).is_string());
    // No review while reviews are asked for: nothing is captured, and the
    // approval of the first turn is not used again.
    EXPECT_TRUE(turn(std::nullopt).is_string());
    EXPECT_FALSE(engine->last_turn_used_vision());
    EXPECT_EQ(fp.fake.screen_grabber.grabs(), 0);
    // Reviews off: a fresh capture as before.
    config.set({"settings", "ask_before_cloud_screenshots"}, false);
    c = turn(std::nullopt);
    ASSERT_TRUE(c.is_array());
    EXPECT_NE(c[0]["source"]["data"], "APPROVEDIMAGE");
    EXPECT_EQ(fp.fake.screen_grabber.grabs(), 1);
}

TEST_F(ChatScreenTest, WhenTheGateRefusesTheModelIsTold) {
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, false);
    engine->set_last_turn_used_vision(true);
    fake.push(says(answer("I can't see it right now.")));
    const ChatResult r = engine->chat(json::array({user("what's on my screen?")}), json{{"app", "editor"}});
    EXPECT_EQ(r.reply, "I can't see it right now.");
    EXPECT_FALSE(engine->last_turn_used_vision());
    EXPECT_TRUE(last_content(0).is_string());
    const std::string l = live(0);
    EXPECT_TRUE(l.ends_with(orvane::ai::CHAT_SCREEN_BLOCKED)) << l;
    EXPECT_EQ(fp.fake.screen_grabber.grabs(), 0);
}

// ------------------------------------------------------------------ end to end

TEST_F(ChatTest, OneTurnOverTheRealStores) {
    orvane::ai::ConversationStore conversation(dir.file("conversation.json"));
    orvane::ai::ProfileStore profiles(dir.file("data/profile.json"));
    orvane::ai::SituationService situation({.profiles = &profiles, .config = &config});
    config.set({"apps", "blocked"}, json::array({"steam"}));
    profiles.update_profile(json{{"long_term_goals", "Ship the game"}, {"preferred_coaching_tone", "direct"}});
    profiles.add_memory("preference", "Works best before noon");

    conversation.add("user", "Morning");
    conversation.add("assistant", "Morning! What's first?");
    conversation.add("user", "Please block discord for the rest of the day");
    json h = json::array();
    for (const auto& m : conversation.for_api()) h.push_back(m);

    for (int energy : {3, 7, 9}) {
        SCOPED_TRACE(energy);
        const std::string changes = R"({"action": "add_blocked_app", "value": "discord"})";
        Reply r;
        r.chunks = trickle(answer("Blocked discord for today.", json::array({changes})), 5, 17);
        fake.push(r);
        ChatInputs in;
        in.profile = profiles.profile();
        in.memory = profiles.memory("active");
        in.today_mission = json{{"main_goal", "Fix the save bug"}, {"energy_level", energy}};
        in.situation_block = situation.prompt_block();
        std::string last_partial;
        in.on_partial_reply = [&](const std::string& t) { last_partial = t; };
        const ChatResult got = engine->chat(h, json{{"app", "Code"}}, in);
        EXPECT_EQ(got.reply, "Blocked discord for today.");
        EXPECT_EQ(last_partial, got.reply);
        ASSERT_EQ(got.changes.size(), 1u);
        EXPECT_TRUE(got.changes[0].is_object());
        EXPECT_EQ(got.changes[0]["action"], "add_blocked_app");
        EXPECT_EQ(got.changes[0]["value"], "discord");

        const std::size_t i = fake.count() - 1;
        const std::string s = stable(i);
        EXPECT_NE(s.find("About this user:\n  Long-term goals: Ship the game\n  Preferred coaching tone: direct\n"
                         "  Things you've learned about this user"),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find("    - Works best before noon\n  Today's mission: Fix the save bug\n"), std::string::npos);
        const char* word = energy == 3 ? "low" : energy == 7 ? "strong" : "on fire";
        EXPECT_NE(s.find("  Energy today (self-rated): " + std::to_string(energy) + "/10 (" + word + ")\n"),
                  std::string::npos);
        EXPECT_NE(s.find(energy == 3 ? "\u2191 Drained - soften tone" : "\u2191 Strong - brisker pacing is welcome."),
                  std::string::npos);
        const std::string l = live(i);
        EXPECT_NE(l.find(orvane::ai::SITUATION_HEADER), std::string::npos);
        EXPECT_NE(l.find("THEIR RULES RIGHT NOW"), std::string::npos);
        EXPECT_NE(l.find("- Blocked apps: steam"), std::string::npos) << l;
        EXPECT_EQ(body(i)["messages"], h);
    }

    // With no profile, no mission and no About me text.
    fake.push(says(answer("Hi!")));
    engine->chat(h, json::object());
    EXPECT_NE(stable(fake.count() - 1).find("\n\nNo profile yet - just be supportive and friendly.\n\n"),
              std::string::npos);
    // The About me text stands in when nothing else is known.
    config.set({"goals"}, "Become a better writer");
    fake.push(says(answer("Hi!")));
    engine->chat(h, json::object());
    EXPECT_NE(stable(fake.count() - 1).find("\n\nThe user's goals:\nBecome a better writer\n\n"), std::string::npos);
}

}  // namespace
