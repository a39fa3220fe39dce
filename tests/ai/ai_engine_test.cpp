#include "ai/ai_engine.h"

#include <gtest/gtest.h>

#include <QDate>
#include <chrono>
#include <future>

#include "ai/ai_settings.h"
#include "ai/net_state.h"
#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/session.h"
#include "fakes/fake_messages_server.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

using orvane::ConfigManager;
using orvane::json;
using orvane::ai::AIEngine;
using orvane::ai::EngineOptions;
using orvane::ai::MessagesError;
using orvane::test::FakeMessagesServer;
using orvane::test::LogCapture;
namespace net_state = orvane::ai::net_state;

namespace {

constexpr const char* kPersonalKey = "sk-personal-key";

struct EngineTest : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    orvane::test::TempDir dir;
    orvane::ManualClock clock;
    orvane::ScopedClock scoped{clock};
    FakeMessagesServer fake;
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(dir.file("config.json"));
    std::string token;  // the signed-in account's token
    std::unique_ptr<AIEngine> engine;

    EngineTest() {
        clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        net_state::mark_online();
        engine = make_engine();
    }
    std::unique_ptr<AIEngine> make_engine() {
        EngineOptions o;
        o.vendor_base_url = fake.base_url();
        o.http.connect_timeout_ms = 400;
        o.http.total_timeout_ms = 1500;
        o.http.retry_delay_s = 0.05;
        o.hosted_token = [this] { return token; };
        return std::make_unique<AIEngine>(*config, o);
    }
    void ways_in(const std::string& mode, const std::string& backend, const std::string& tok, const std::string& key) {
        config->set({"auth_mode"}, mode);
        config->set({"zuveve_backend_url"}, backend);
        token = tok;
        config->set_api_key(key);
        engine->invalidate_client();
    }
    static json small_request() {
        return json{{"model", orvane::ai::MODEL_NUDGE},
                    {"max_tokens", 5},
                    {"messages", json::array({json{{"role", "user"}, {"content", "hi"}}})}};
    }
    static FakeMessagesServer::Reply status(int code, const std::string& type = "api_error") {
        FakeMessagesServer::Reply r;
        r.status = code;
        r.body = FakeMessagesServer::error_body(type, "x");
        return r;
    }
};

TEST_F(EngineTest, WaysIn) {
    const std::string fake_url = fake.base_url();
    const std::string hosted_default = orvane::ai::settings::default_hosted_backend_url();
    const std::string placeholder = orvane::ai::settings::default_legacy_proxy_key();
    struct Case {
        std::string mode, backend, token, key;
        std::optional<std::pair<std::string, std::string>> client;  // (address, key sent)
    } cases[] = {
        // Hosted: the token goes to the built-in address or the configured one.
        {"hosted", "", "", kPersonalKey, std::nullopt},
        {"hosted", "", "tok-1", kPersonalKey, std::pair{hosted_default, "tok-1"}},
        {"hosted", fake_url + "/", "tok-1", kPersonalKey, std::pair{fake_url, "tok-1"}},
        {" hosted ", fake_url, "tok-1", "", std::pair{fake_url, "tok-1"}},
        // Own-key mode with a backend address: the legacy proxy, never the personal key.
        {"byok", fake_url, "", kPersonalKey, std::pair{fake_url, placeholder}},
        {"byok", fake_url, "tok-1", kPersonalKey, std::pair{fake_url, "tok-1"}},
        {"byok", "https://proxy.example.org/", "", kPersonalKey, std::pair{"https://proxy.example.org", placeholder}},
        // Own key: the model service itself.
        {"byok", "   ", "", kPersonalKey, std::pair{fake_url, kPersonalKey}},
        {"", "", "tok-1", kPersonalKey, std::pair{fake_url, kPersonalKey}},
        {"byok", "", "tok-1", "", std::nullopt},
        // Keys go only to https, or to plain http on this computer: an
        // address override that is neither reads as none, so nothing goes
        // there (the token to the built-in address, the own key to the
        // model service).
        {"hosted", "http://backend.example.org", "tok-1", "", std::pair{hosted_default, "tok-1"}},
        {"byok", "http://192.168.1.5:8080", "", kPersonalKey, std::pair{fake_url, kPersonalKey}},
        {"byok", "http://127.0.0.1@evil.example.org", "", kPersonalKey, std::pair{fake_url, kPersonalKey}},
        {"byok", "ftp://127.0.0.1", "", kPersonalKey, std::pair{fake_url, kPersonalKey}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + " | " + c.backend + " | " + c.token + " | " + c.key);
        ways_in(c.mode, c.backend, c.token, c.key);
        const auto client = engine->get_client();
        ASSERT_EQ(client != nullptr, c.client.has_value());
        EXPECT_EQ(engine->can_serve(), c.client.has_value());
        if (!client) continue;
        EXPECT_EQ(client->base_url(), c.client->first);
        EXPECT_EQ(client->api_key(), c.client->second);
        if (client->base_url() != fake_url) continue;
        fake.accept_keys({c.client->second});
        EXPECT_NO_THROW(engine->create_message(small_request()));
    }
    // The personal key reached the fake only on the own-key rows, never a backend.
    for (const auto& r : fake.requests()) {
        EXPECT_EQ(r.path, "/v1/messages");
        EXPECT_EQ(r.header("anthropic-version"), orvane::ai::ANTHROPIC_VERSION);
    }
}

TEST_F(EngineTest, NoAuthErrorsFollowTheMode) {
    struct Case {
        json mode;
        const char* text;
    } cases[] = {{"hosted", orvane::ai::NO_AUTH_HOSTED},
                 {"byok", orvane::ai::NO_AUTH_KEY},
                 {"", orvane::ai::NO_AUTH_KEY},
                 {42, orvane::ai::NO_AUTH_HOSTED}};  // unreadable counts as hosted
    for (const auto& c : cases) {
        config->set({"auth_mode"}, c.mode);
        EXPECT_STREQ(engine->no_auth_error().what(), c.text) << c.mode.dump();
    }
    EXPECT_STREQ(orvane::ai::NO_AUTH_HOSTED, "Sign in to Orvane to activate the AI (the Account tab).");
    EXPECT_STREQ(orvane::ai::NO_AUTH_KEY, "No API key configured. Add your key in Settings.");

    ways_in("hosted", "", "", kPersonalKey);
    EXPECT_THROW(engine->create_message(small_request()), orvane::ai::NoAuthError);
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_TRUE(engine->is_using_backend());
    ways_in("byok", "", "", kPersonalKey);
    EXPECT_FALSE(engine->is_using_backend());
    ways_in("byok", fake.base_url(), "", kPersonalKey);
    EXPECT_TRUE(engine->is_using_backend());
}

TEST_F(EngineTest, SigningInLaterNeedsNoInvalidation) {
    ways_in("hosted", fake.base_url(), "", "");
    EXPECT_EQ(engine->get_client(), nullptr);
    EXPECT_FALSE(engine->can_serve());
    token = "tok-late";
    const auto client = engine->get_client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->api_key(), "tok-late");
    // Cached from now on: one client per engine.
    EXPECT_EQ(engine->get_client(), client);
}

// The monitor asks for a client at every look at the app in front: a run
// that stays signed out says so once, not once a minute all day, and says
// it again after a sign-in and a sign-out.
TEST_F(EngineTest, SignedOutIsSaidOncePerSpellNotAtEveryAsk) {
    constexpr char kSignedOut[] = "AI client: hosted mode and nobody is signed in";
    LogCapture log;
    ways_in("hosted", fake.base_url(), "", "");
    for (int ask = 0; ask < 5; ++ask) {
        EXPECT_EQ(engine->get_client(), nullptr);
        clock.advance(61);
    }
    EXPECT_EQ(log.infos(kSignedOut), 1);
    token = "tok-in";
    ASSERT_NE(engine->get_client(), nullptr);
    token.clear();
    engine->invalidate_client();
    EXPECT_EQ(engine->get_client(), nullptr);
    EXPECT_EQ(engine->get_client(), nullptr);
    EXPECT_EQ(log.infos(kSignedOut), 2);
}

TEST_F(EngineTest, TheSignedInSessionIsTheHostedToken) {
    EngineOptions o;
    o.vendor_base_url = fake.base_url();
    AIEngine plain(*config, o);  // no token hook: the session store
    config->set({"auth_mode"}, "hosted");
    config->set({"zuveve_backend_url"}, fake.base_url());
    EXPECT_EQ(plain.get_client(), nullptr);
    ASSERT_TRUE(orvane::save_session(*config, "me@example.org", "session-tok"));
    const auto client = plain.get_client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->api_key(), "session-tok");
}

TEST_F(EngineTest, SettingsOfTheBackendAndTheProxyKey) {
    config->set({"hosted_backend_url"}, fake.base_url() + "/");
    config->set({"legacy_proxy_key"}, "custom-proxy-key");
    ways_in("hosted", "", "tok-2", "");
    auto client = engine->get_client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->base_url(), fake.base_url());
    ways_in("byok", fake.base_url(), "", kPersonalKey);
    client = engine->get_client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->api_key(), "custom-proxy-key");
}

TEST_F(EngineTest, NeitherKeyNorTokenIsLogged) {
    LogCapture log;
    ways_in("hosted", fake.base_url(), "tok-secret", kPersonalKey);
    ASSERT_NE(engine->get_client(), nullptr);
    engine->create_message(small_request());
    ways_in("byok", "", "", kPersonalKey);
    ASSERT_NE(engine->get_client(), nullptr);
    // An override no client may use reads as none: the personal key goes
    // to the vendor, never to that address.
    ways_in("byok", "http://backend.example.org", "", kPersonalKey);
    const auto own = engine->get_client();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->base_url().find("backend.example.org"), std::string::npos);
    // A hosted address of the install's that is not https is refused.
    config->set({"hosted_backend_url"}, "http://backend.example.org");
    ways_in("hosted", "", "tok-secret", "");
    EXPECT_EQ(engine->get_client(), nullptr);
    EXPECT_EQ(log.warnings("AI client refused"), 1);
    for (const char* secret : {"tok-secret", kPersonalKey, orvane::ai::settings::default_legacy_proxy_key(),
                               "backend.example.org", "127.0.0.1"})
        EXPECT_FALSE(log.mentions(secret)) << secret;
}

TEST_F(EngineTest, FullyLocalDropsTheClientAndLogsOnceAMinute) {
    ways_in("byok", "", "", kPersonalKey);
    const auto before = engine->get_client();
    ASSERT_NE(before, nullptr);
    config->set({"settings", "privacy_mode"}, "fully_local");
    LogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(engine->get_client(), nullptr);
    EXPECT_TRUE(engine->can_serve());
    EXPECT_EQ(log.infos(orvane::ai::FULLY_LOCAL_REFUSAL), 1);
    clock.advance(59);
    engine->get_client();
    EXPECT_EQ(log.infos(orvane::ai::FULLY_LOCAL_REFUSAL), 1);
    clock.advance(2);
    engine->get_client();
    EXPECT_EQ(log.infos(orvane::ai::FULLY_LOCAL_REFUSAL), 2);
    // Leaving fully local mode builds a new client: the old one was dropped.
    config->set({"settings", "privacy_mode"}, "balanced");
    const auto after = engine->get_client();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
}

TEST_F(EngineTest, FailureTableAndTheOfflineFlag) {
    ways_in("byok", "", "", kPersonalKey);
    struct Case {
        std::vector<FakeMessagesServer::Reply> script;
        std::size_t requests;
        bool offline_after;  // starting online
    } cases[] = {
        {{status(503), status(503)}, 2, true},
        {{status(529, "overloaded_error"), status(529, "overloaded_error")}, 2, false},
        {{status(400, "invalid_request_error")}, 1, false},
        {{status(401, "authentication_error")}, 1, false},
    };
    for (const auto& c : cases) {
        net_state::mark_online();
        for (const auto& r : c.script) fake.push(r);
        const std::size_t before = fake.count();
        EXPECT_THROW(engine->create_message(small_request(), true), MessagesError);
        EXPECT_EQ(fake.count() - before, c.requests);
        EXPECT_EQ(net_state::is_offline(), c.offline_after) << c.script[0].status;
    }
    // A 401 never marks offline, also when its text holds an offline word;
    // an offline flag already set stays as it was.
    FakeMessagesServer::Reply denied = status(401, "authentication_error");
    denied.body = FakeMessagesServer::error_body("authentication_error", "connection 503 timed out");
    fake.push(denied);
    EXPECT_THROW(engine->create_message(small_request(), true), MessagesError);
    EXPECT_FALSE(net_state::is_offline());
    net_state::mark_offline();
    fake.push(status(401, "authentication_error"));
    EXPECT_THROW(engine->create_message(small_request(), true), MessagesError);
    EXPECT_TRUE(net_state::is_offline());
    // The next answered nudge request clears it.
    engine->create_message(small_request(), true);
    EXPECT_FALSE(net_state::is_offline());

    // Requests that are not nudges leave the flag alone.
    fake.push(status(503));
    fake.push(status(503));
    EXPECT_THROW(engine->create_message(small_request()), MessagesError);
    EXPECT_FALSE(net_state::is_offline());
}

TEST_F(EngineTest, ConnectionAndTimeoutFailuresMarkOffline) {
    orvane::test::HangingPort hang;
    ASSERT_TRUE(hang.ok());
    orvane::test::RefusingPort refusing;
    ASSERT_TRUE(refusing.ok());
    FakeMessagesServer::Reply stalled;
    stalled.delay_ms = 8000;
    struct Case {
        std::string address;
        std::optional<FakeMessagesServer::Reply> reply;
        std::string text;
    } cases[] = {
        {hang.base_url(), std::nullopt, "Connection error: connect timed out."},
        {refusing.base_url(), std::nullopt, "Connection error."},
        {fake.base_url(), stalled, "Request timed out."},
    };
    for (const auto& c : cases) {
        net_state::mark_online();
        ways_in("byok", c.address, "tok", "");
        if (c.reply) fake.push(*c.reply);
        try {
            engine->create_message(small_request(), true);
            ADD_FAILURE() << c.address;
        } catch (const MessagesError& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        EXPECT_TRUE(net_state::is_offline()) << c.text;
    }
}

TEST_F(EngineTest, SmallModelRequestsCarryThinkingOffAndNoSampling) {
    ways_in("byok", "", "", kPersonalKey);
    json body = small_request();
    body["temperature"] = 0.2;
    body["top_p"] = 0.9;
    body["top_k"] = 5;
    engine->create_message(body);
    json large = small_request();
    large["model"] = orvane::ai::MODEL_CHAT;
    large["temperature"] = 0.2;
    engine->create_message(large);

    const auto got = fake.requests();
    ASSERT_EQ(got.size(), 2u);
    const json small_sent = got[0].json_body();
    EXPECT_EQ(small_sent["thinking"], (json{{"type", "disabled"}}));
    for (const char* k : {"temperature", "top_p", "top_k"}) EXPECT_FALSE(small_sent.contains(k)) << k;
    EXPECT_EQ(small_sent["max_tokens"], 5);
    const json large_sent = got[1].json_body();
    EXPECT_FALSE(large_sent.contains("thinking"));
    EXPECT_EQ(large_sent["temperature"], 0.2);

    json a = AIEngine::haiku_kw();
    const json b = AIEngine::haiku_kw();
    a["thinking"]["type"] = "enabled";
    EXPECT_EQ(b["thinking"]["type"], "disabled");
    EXPECT_EQ(AIEngine::haiku_kw()["thinking"]["type"], "disabled");
}

TEST_F(EngineTest, UsageOfPlainAndStreamedAnswersReachesTheLedger) {
    ways_in("byok", "", "", kPersonalKey);
    FakeMessagesServer::Reply plain;
    plain.body = FakeMessagesServer::message("one", json{{"input_tokens", 1000}, {"output_tokens", 500}});
    fake.push(plain);
    const json answer = engine->create_message(small_request());
    EXPECT_EQ(answer["content"][0]["text"], "one");

    FakeMessagesServer::Reply streamed;
    streamed.body = FakeMessagesServer::message("Streamed words here.",
                                                json{{"input_tokens", 1000},
                                                     {"output_tokens", 500},
                                                     {"cache_read_input_tokens", 2000},
                                                     {"cache_creation_input_tokens", 100}},
                                                orvane::ai::MODEL_CHAT);
    fake.push(streamed);
    std::string pieces;
    json chat = small_request();
    chat["model"] = orvane::ai::MODEL_CHAT;
    const json final_message = engine->stream_message(chat, [&](std::string_view t) { pieces += t; });
    EXPECT_EQ(pieces, "Streamed words here.");
    EXPECT_EQ(final_message["content"][0]["text"], "Streamed words here.");
    EXPECT_EQ(final_message["stop_reason"], "end_turn");
    EXPECT_EQ(final_message["usage"]["output_tokens"], 500);
    EXPECT_EQ(fake.requests().back().json_body()["stream"], true);

    const auto s = orvane::ai::usage_stats::current_month_summary(dir.file("usage_stats.json"));
    EXPECT_EQ(s.by_model.at(orvane::ai::MODEL_NUDGE).input_tokens, 1000);
    const auto& sonnet = s.by_model.at(orvane::ai::MODEL_CHAT);
    EXPECT_EQ(sonnet.calls, 1);
    EXPECT_EQ(sonnet.cache_read_tokens, 2000);
    EXPECT_EQ(sonnet.cache_creation_tokens, 100);
    EXPECT_NEAR(sonnet.cost_usd, 0.00745, 1e-12);

    engine->track_usage("claude-haiku-5-5", json{{"input_tokens", 10}});
    engine->track_usage("claude-haiku-5-5", json("not a response"));
    EXPECT_EQ(orvane::ai::usage_stats::current_month_summary(dir.file("usage_stats.json")).by_model.at("claude-haiku-5-5").calls, 2);
}

TEST_F(EngineTest, StreamFailures) {
    ways_in("byok", "", "", kPersonalKey);
    FakeMessagesServer::Reply cut;
    cut.body = FakeMessagesServer::message("never finished");
    cut.cut_after = 4;
    fake.push(cut);
    try {
        engine->stream_message(small_request());
        ADD_FAILURE();
    } catch (const MessagesError& e) {
        EXPECT_EQ(e.kind(), MessagesError::Kind::Connection);
        EXPECT_TRUE(net_state::looks_offline(e.what()));
    }
    FakeMessagesServer::Reply overloaded;
    overloaded.chunks = {FakeMessagesServer::event("message_start",
                                                   json{{"type", "message_start"},
                                                        {"message", FakeMessagesServer::message("")}}),
                         FakeMessagesServer::event("error", FakeMessagesServer::error_body("overloaded_error",
                                                                                            "Overloaded"))};
    fake.push(overloaded);
    try {
        engine->stream_message(small_request());
        ADD_FAILURE();
    } catch (const MessagesError& e) {
        EXPECT_EQ(e.type(), "overloaded_error");
    }
    EXPECT_EQ(fake.count(), 2u);  // a stream that had begun is never sent again
}

TEST_F(EngineTest, TheEngineLockIsNotHeldAcrossARequest) {
    ways_in("byok", "", "", kPersonalKey);
    fake.hold();
    auto request = std::async(std::launch::async, [&] { return engine->create_message(small_request()); });
    ASSERT_TRUE(fake.wait_for(1));
    auto others = std::async(std::launch::async, [&] {
        engine->invalidate_client();
        engine->set_last_turn_used_vision(true);
        return engine->get_client() != nullptr;
    });
    // Generous: this only has to come back while the request still waits.
    ASSERT_EQ(others.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(others.get());
    EXPECT_EQ(request.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    fake.release();
    EXPECT_EQ(request.get()["content"][0]["text"], "ok");
}

TEST_F(EngineTest, MessageNeedsScreen) {
    struct Case {
        const char* text;
        bool vision_turn;
        bool needs;
    } cases[] = {
        {"ok?", false, false},
        {"", false, false},
        {"Thanks!", false, false},
        {"why", false, true},
        {"why?!", false, true},
        {"what's this error about", false, true},
        {"is that better", true, true},
        {"is that better", false, false},
        {"what should I do with my afternoon", false, false},
        {"can you summarize this article", false, true},
        {"how does the ui look", false, true},
        {"what about tomorrow's plan", false, true},
        {"ÜBERSICHT BITTE", false, false},
    };
    for (const auto& c : cases) {
        engine->set_last_turn_used_vision(c.vision_turn);
        EXPECT_EQ(engine->message_needs_screen(c.text), c.needs) << c.text << " " << c.vision_turn;
    }
}

TEST_F(EngineTest, GatesAskTheMonitorsPrivacyRules) {
    const json bank{{"app", "chrome"}, {"window_title", "My Bank - online banking"}};
    const json code{{"app", "code"}, {"window_title", "main.cpp"}};
    EXPECT_TRUE(engine->is_sensitive(bank).sensitive);
    EXPECT_FALSE(engine->should_send_text_context_to_cloud(bank));
    EXPECT_TRUE(engine->should_send_text_context_to_cloud(code));
    EXPECT_TRUE(engine->can_send_screenshot(code, "warn"));
    EXPECT_FALSE(engine->can_send_screenshot(bank, "chat"));
    config->set({"settings", "ask_before_cloud_screenshots"}, true);
    EXPECT_FALSE(engine->can_send_screenshot(code, "warn"));
    EXPECT_TRUE(engine->can_send_screenshot(code, "chat"));
    EXPECT_TRUE(engine->background_spend_ok());
}

TEST_F(EngineTest, SelfKnowledgeIsTheBuiltInDocumentOrThePlaceholder) {
    const std::string text = AIEngine::load_self_knowledge();
    EXPECT_EQ(text.rfind("# Orvane", 0), 0u);
    EXPECT_EQ(text, AIEngine::load_self_knowledge());

    LogCapture log;
    EXPECT_EQ(orvane::ai::detail::read_self_knowledge(dir.file("missing.md")),
              orvane::ai::SELF_KNOWLEDGE_PLACEHOLDER);
    EXPECT_EQ(log.infos(), 1);
    orvane::test::write_bytes(dir.file("present.md"), "  now it exists\n");
    EXPECT_EQ(orvane::ai::detail::read_self_knowledge(dir.file("present.md")), "now it exists");
}

TEST_F(EngineTest, TheMonitorGetsThisEngineThroughItsSeam) {
    const auto seam = orvane::make_ai_engine(orvane::ai::make_engine, *config);
    ASSERT_NE(dynamic_cast<AIEngine*>(seam.get()), nullptr);
    const json ctx{{"app", "steam"}, {"window_title", "Store"}};
    EXPECT_EQ(seam->get_message(ctx, "warn", json::object()), seam->fallback_message(ctx, "warn"));
    EXPECT_EQ(seam->get_message(ctx, "encourage", json::object()), "Keep up the great work!");
    const json history = config->get({"state", "firmness_history"});
    EXPECT_EQ(history.value("2026-12-14", 0), 1);
    // No screen to capture here: the match cannot tell.
    EXPECT_EQ(seam->screen_matches("a spreadsheet", ctx), std::nullopt);
    // The seam's chain is the engine's router's: the rules first, then the
    // cloud provider.
    std::vector<std::string> names;
    for (const auto& p : seam->chain_for("classify_activity")) names.push_back(p->name());
    EXPECT_EQ(names, (std::vector<std::string>{"rule_based", "claude"}));
    EXPECT_EQ(&dynamic_cast<AIEngine&>(*seam).providers(), &dynamic_cast<AIEngine&>(*seam).providers());
    EXPECT_EQ(fake.count(), 0u);
}

TEST_F(EngineTest, GoalAndRhythmReadsAreEmptyUntilTheStoresExist) {
    EXPECT_TRUE(engine->goals().all().empty());
    EXPECT_TRUE(engine->goals().roadmap_digest().empty());
    EXPECT_EQ(engine->rhythm().latest(), std::nullopt);

    struct OneGoal : orvane::GoalReader {
        std::string roadmap_digest() const override { return "Run a marathon [year, 10%, 3 steps]"; }
    };
    EngineOptions o;
    o.goals = std::make_shared<OneGoal>();
    const AIEngine with_goals(*config, o);
    EXPECT_EQ(with_goals.goals().roadmap_digest(), "Run a marathon [year, 10%, 3 steps]");
}

}  // namespace
