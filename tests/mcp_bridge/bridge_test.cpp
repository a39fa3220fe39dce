// The bridge in-process, against a scripted stand-in of the server's /mcp
// door on port 0 with a short timeout: every failure the bridge can meet,
// what it writes and what it notes, batches, the request it sends, retries
// only while nothing could have reached the server.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <streambuf>

#include "bridge.h"
#include "fakes/fake_mcp_endpoint.h"
#include "fakes/fake_messages_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::mcp_bridge::Bridge;
using orvane::mcp_bridge::json;
using orvane::test::FakeMcpEndpoint;
namespace mb = orvane::mcp_bridge;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One bridge over one endpoint, with the waits between attempts recorded
// instead of slept.
struct Rig {
    FakeMcpEndpoint fake;
    std::ostringstream err;
    std::vector<std::chrono::milliseconds> pauses;
    std::optional<Bridge> bridge;

    explicit Rig(std::string key = "key-1", std::optional<int> port = std::nullopt,
                 std::chrono::milliseconds timeout = 2000ms) {
        bridge.emplace(std::move(key), port ? *port : fake.port(), timeout, err,
                       [this](std::chrono::milliseconds gap) { pauses.push_back(gap); });
    }
    // The lines written for this input.
    std::vector<std::string> serve(const std::string& input) {
        std::istringstream in(input);
        std::ostringstream out;
        EXPECT_EQ(bridge->serve(in, out), 0);
        return lines_of(out.str());
    }
    // The notes between "started" and "stdin closed".
    std::vector<std::string> notes() const {
        auto all = lines_of(err.str());
        EXPECT_GE(all.size(), 2u);
        if (all.size() < 2) return all;
        EXPECT_EQ(all.front(), "orvane bridge: started, talking to " + bridge->url());
        EXPECT_EQ(all.back(), "orvane bridge: stdin closed, stopping");
        return {all.begin() + 1, all.end() - 1};
    }
};

json err_answer(json id, int code, const std::string& message) { return mb::error_answer(id, code, message); }

const json kRequest = {{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/call"},
                       {"params", {{"name", "get_status"}, {"arguments", json::object()}}}};
const json kNotification = {{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}};
const json kRpcBody = {{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32600}, {"message", "Batching unsupported"}}}};
const json kGood = {{"jsonrpc", "2.0"}, {"id", 7}, {"result", {{"content", json::array()}}}};

// Every way an answer can go, for a request and for a notification.
struct Row {
    std::string name;
    std::optional<FakeMcpEndpoint::Reply> reply;  // nothing: the port is closed
    std::optional<json> answer;                   // to the request; notifications never get one
    std::vector<std::string> notes;
    size_t posts;  // per message
    size_t pauses;
};

TEST(BridgeForward, EveryOutcomeOfOnePost) {
    const std::vector<Row> rows = {
        {"a JSON answer", FakeMcpEndpoint::json_reply(200, kGood), kGood, {}, 1, 0},
        {"401", FakeMcpEndpoint::json_reply(401, {{"error", "missing/invalid token"}}),
         err_answer(7, -32000, mb::BAD_KEY), {"orvane bridge: Orvane answered 401"}, 1, 0},
        {"409", FakeMcpEndpoint::json_reply(409, {{"error", "taken"}}), err_answer(7, -32000, mb::BAD_KEY),
         {"orvane bridge: Orvane answered 409"}, 1, 0},
        {"an error with a JSON-RPC body", FakeMcpEndpoint::json_reply(400, kRpcBody), kRpcBody,
         {"orvane bridge: Orvane answered 400"}, 1, 0},
        {"an error with another JSON body", FakeMcpEndpoint::json_reply(500, {{"error", "boom"}}),
         err_answer(7, -32000, "Orvane could not take that (HTTP 500)."), {"orvane bridge: Orvane answered 500"}, 1, 0},
        {"an error with no body", FakeMcpEndpoint::Reply{503, ""},
         err_answer(7, -32000, "Orvane could not take that (HTTP 503)."), {"orvane bridge: Orvane answered 503"}, 1, 0},
        {"an error that is not JSON", FakeMcpEndpoint::Reply{404, "<html>nope</html>"},
         err_answer(7, -32000, "Orvane could not take that (HTTP 404)."), {"orvane bridge: Orvane answered 404"}, 1, 0},
        {"an answer that is not JSON", FakeMcpEndpoint::Reply{200, "<html>"},
         err_answer(7, -32000, mb::UNREADABLE_ANSWER), {}, 1, 0},
        {"a blank answer", FakeMcpEndpoint::Reply{200, " \r\n "}, std::nullopt, {}, 1, 0},
        {"202", FakeMcpEndpoint::Reply{202, ""}, std::nullopt, {}, 1, 0},
        {"a held answer: sent once", FakeMcpEndpoint::Reply{200, kGood.dump(), true},
         err_answer(7, -32000, mb::NO_ANSWER_IN_TIME), {"orvane bridge: Orvane is not reachable (timeout)"}, 1, 0},
        {"an answer cut off: sent once", FakeMcpEndpoint::Reply{200, kGood.dump(), false, true},
         err_answer(7, -32000, mb::NO_ANSWER_IN_TIME), {"orvane bridge: Orvane is not reachable (cut off)"}, 1, 0},
        {"a closed port: three attempts", std::nullopt, err_answer(7, -32000, mb::NOT_RUNNING),
         {"orvane bridge: Orvane is not reachable (refused)"}, 0, 2},
    };
    for (const auto& row : rows) {
        for (const bool notification : {false, true}) {
            SCOPED_TRACE(row.name + (notification ? " (notification)" : " (request)"));
            std::optional<Rig> rig;
            if (row.reply)
                rig.emplace("key-1", std::nullopt, 300ms);
            else
                rig.emplace("key-1", FakeMcpEndpoint::closed_port(), 300ms);
            if (row.reply) rig->fake.push(*row.reply);
            const auto out = rig->serve((notification ? kNotification : kRequest).dump() + "\n");
            if (notification || !row.answer) {
                EXPECT_TRUE(out.empty());
            } else {
                ASSERT_EQ(out.size(), 1u);
                EXPECT_EQ(json::parse(out[0]), *row.answer);
            }
            EXPECT_EQ(rig->notes(), row.notes);
            EXPECT_EQ(rig->fake.requests().size(), row.posts);
            EXPECT_EQ(rig->pauses, std::vector<std::chrono::milliseconds>(row.pauses, 700ms));
        }
    }
}

TEST(BridgeForward, AnswersWhatNeverReachesTheServer) {
    struct Case {
        std::string name, key, line;
        std::optional<json> answer;
    };
    const std::vector<Case> cases = {
        {"not JSON", "key-1", "{\"jsonrpc\": \"2.0\", \"id\": 1", err_answer(nullptr, -32700, "Parse error")},
        {"not UTF-8", "key-1", "{\"id\": 1, \"method\": \"\xff\xfe\"}", err_answer(nullptr, -32700, "Parse error")},
        {"nested past any message", "key-1", std::string(100000, '[') + std::string(100000, ']'),
         err_answer(nullptr, -32700, "Parse error")},
        {"a number", "key-1", "42", err_answer(nullptr, -32600, "Expected a JSON-RPC message.")},
        {"a text", "key-1", "\"tools/list\"", err_answer(nullptr, -32600, "Expected a JSON-RPC message.")},
        {"no key: a request", "", kRequest.dump(), err_answer(7, -32000, mb::NO_KEY)},
        {"a blank key: a request", " \t ", kRequest.dump(), err_answer(7, -32000, mb::NO_KEY)},
        {"no key: a notification", "", kNotification.dump(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.key);
        const auto out = rig.serve(c.line + "\n");
        if (c.answer) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(json::parse(out[0]), *c.answer);
        } else {
            EXPECT_TRUE(out.empty());
        }
        EXPECT_TRUE(rig.notes().empty());
        EXPECT_TRUE(rig.fake.requests().empty());
    }
}

TEST(BridgeForward, ConnectTimeoutIsTriedThreeTimes) {
    orvane::test::HangingPort hanging;
    ASSERT_TRUE(hanging.ok());
    Rig rig("key-1", hanging.port(), 200ms);
    const auto out = rig.serve(kRequest.dump() + "\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(json::parse(out[0]), err_answer(7, -32000, mb::NOT_RUNNING));
    EXPECT_EQ(rig.notes(), std::vector<std::string>{"orvane bridge: Orvane is not reachable (timeout)"});
    EXPECT_EQ(rig.pauses, std::vector<std::chrono::milliseconds>(2, 700ms));
}

TEST(BridgeForward, RefusedAttemptsAreSevenTenthsOfASecondApart) {
    FakeMcpEndpoint unused;
    std::ostringstream err;
    Bridge bridge("key-1", FakeMcpEndpoint::closed_port(), 300ms, err);
    const auto start = std::chrono::steady_clock::now();
    const auto answer = bridge.forward(kRequest);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, err_answer(7, -32000, mb::NOT_RUNNING));
}

TEST(BridgeServe, SkipsBlankLinesAndAnswersEachRequestOnItsOwnLine) {
    Rig rig;
    json second = kRequest;
    second["id"] = "b";
    const auto out = rig.serve("\n   \n\t\r\n" + kRequest.dump() + "\r\n\n  " + kNotification.dump() + "  \n" +
                               second.dump() + "\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(json::parse(out[0])["id"], 7);
    EXPECT_EQ(json::parse(out[1])["id"], "b");
    ASSERT_EQ(rig.fake.requests().size(), 3u);  // the notification is posted too
    EXPECT_EQ(json::parse(rig.fake.requests()[1].body), kNotification);
}

TEST(BridgeServe, BatchIsSplitIntoOnePostEachAndAnsweredAsOneArray) {
    struct Case {
        std::string name;
        json batch;
        std::optional<json> answer;
        size_t posts;
    };
    json req = kRequest;
    req["id"] = 1;
    const json answer1 = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}};
    const std::vector<Case> cases = {
        {"a request and a notification", json::array({req, kNotification}), json::array({answer1}), 2},
        {"notifications only", json::array({kNotification, kNotification}), std::nullopt, 2},
        {"empty", json::array(), std::nullopt, 0},
        {"a request and a number", json::array({req, 5}),
         json::array({answer1, err_answer(nullptr, -32600, "Expected a JSON-RPC message.")}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const auto out = rig.serve(c.batch.dump() + "\n");
        if (c.answer) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(json::parse(out[0]), *c.answer);
        } else {
            EXPECT_TRUE(out.empty());
        }
        const auto got = rig.fake.requests();
        ASSERT_EQ(got.size(), c.posts);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(json::parse(got[i].body), c.batch[i]);
    }
}

TEST(BridgeServe, PostsTheMessageWithItsFourHeaders) {
    Rig rig("  secret-key-9 \n");
    json message = kRequest;
    message["params"]["arguments"] = {{"title", "Caf\u00e9 \u2603"}};
    rig.serve(message.dump() + "\n");
    const auto got = rig.fake.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/mcp");
    EXPECT_EQ(got[0].headers.at("authorization"), "Bearer secret-key-9");
    EXPECT_EQ(got[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(got[0].headers.at("accept"), "application/json");
    EXPECT_EQ(got[0].headers.at("user-agent"), "Orvane/1 (mcp bridge)");
    EXPECT_EQ(got[0].headers.count("expect"), 0u);
    EXPECT_EQ(json::parse(got[0].body), message);
    EXPECT_NE(got[0].body.find("Caf\u00e9 \u2603"), std::string::npos);  // UTF-8 as it is
}

// Records what was in the stream each time it was flushed.
class FlushRecorder : public std::streambuf {
public:
    std::vector<std::string> flushed;
    std::string pending;

protected:
    int overflow(int c) override {
        if (c != EOF) pending.push_back(static_cast<char>(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending.append(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override {
        if (!pending.empty()) flushed.push_back(std::move(pending));
        pending.clear();
        return 0;
    }
};

TEST(BridgeServe, WritesNonAsciiAsUtf8OneFlushedLinePerAnswer) {
    Rig rig;
    // The server escapes non-ASCII; the bridge writes the characters.
    rig.fake.push({200, R"({"jsonrpc":"2.0","id":7,"result":{"text":"\u00e9t\u00e9 \u2603 \ud83d\ude00\nnext"}})"});
    rig.fake.push(FakeMcpEndpoint::json_reply(200, kGood));
    FlushRecorder recorder;
    std::ostream out(&recorder);
    std::istringstream in(kRequest.dump() + "\n" + kRequest.dump() + "\n");
    rig.bridge->serve(in, out);
    ASSERT_EQ(recorder.flushed.size(), 2u);
    EXPECT_TRUE(recorder.pending.empty());
    EXPECT_EQ(recorder.flushed[0],
              "{\"jsonrpc\":\"2.0\",\"id\":7,\"result\":{\"text\":\"\xc3\xa9t\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80\\nnext\"}}\n");
    EXPECT_EQ(json::parse(recorder.flushed[1]), kGood);
}

TEST(BridgeConfig, KeyAndPortFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string key;
        int port;
    };
    const std::vector<Case> cases = {
        {{}, "", 8377},
        {{{"ORVANE_MCP_TOKEN", "  abc-DEF_12 \n"}, {"ORVANE_MCP_PORT", " 9001 "}}, "abc-DEF_12", 9001},
        {{{"ORVANE_MCP_TOKEN", "   "}, {"ORVANE_MCP_PORT", "word"}}, "", 8377},
        {{{"ORVANE_MCP_PORT", ""}}, "", 8377},
        {{{"ORVANE_MCP_PORT", "-5"}}, "", 8377},
        {{{"ORVANE_MCP_PORT", "70000"}}, "", 8377},
        {{{"ORVANE_MCP_PORT", "80x"}}, "", 8377},
    };
    for (const auto& c : cases) {
        const auto config = mb::config_from_env(c.env);
        EXPECT_EQ(config.key, c.key);
        EXPECT_EQ(config.port, c.port);
    }
    EXPECT_EQ(Bridge("k", 9001, 1s, std::cerr).url(), "http://127.0.0.1:9001/mcp");
}

TEST(BridgeClose, CloseEventsEndTheProcessWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int event : mb::CLOSE_EVENTS) {
        SCOPED_TRACE(event);
        EXPECT_EXIT(mb::on_console_event(event), testing::ExitedWithCode(0),
                    "^orvane bridge: asked to close, stopping\n$");
    }
    EXPECT_FALSE(mb::on_console_event(3));
    EXPECT_FALSE(mb::on_console_event(4));
    EXPECT_FALSE(mb::exit_when_asked());  // no console handler off Windows
}

}  // namespace
