#include "core/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fakes/fake_messages_server.h"

using orvane::json;
using orvane::http::Failure;
using orvane::http::HttpClient;
using orvane::http::Options;
using orvane::http::Request;
using orvane::http::SseParser;
using orvane::test::FakeMessagesServer;
using orvane::test::HangingPort;

namespace {

using Event = SseParser::Event;

std::vector<Event> parse_in_pieces(const std::string& wire, std::size_t split) {
    std::vector<Event> got;
    SseParser p([&](const Event& e) { got.push_back(e); });
    p.feed(std::string_view(wire).substr(0, split));
    p.feed(std::string_view(wire).substr(split));
    p.finish();
    return got;
}

TEST(SseParser, EventsComeOutWholeWhereverTheChunksSplit) {
    // CRLF and lone CR line ends, a comment, a ping, a two-line data field,
    // an error event, and an event with no type.
    const std::string wire =
        ": keep-alive\r\n"
        "event: message_start\r\ndata: {\"type\":\"message_start\"}\r\n\r\n"
        "event: ping\rdata: {\"type\": \"ping\"}\r\r"
        "event: content_block_delta\ndata: {\"a\":\ndata:1}\nid: 7\n\n"
        "data: plain\n\n"
        "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\"}}\n\n"
        "event: message_stop\ndata: {}";  // never finished: dropped
    for (std::size_t split = 0; split <= wire.size(); ++split) {
        const auto got = parse_in_pieces(wire, split);
        ASSERT_EQ(got.size(), 5u) << "split at " << split;
        EXPECT_EQ(got[0].event, "message_start");
        EXPECT_EQ(got[0].data, "{\"type\":\"message_start\"}");
        EXPECT_EQ(got[1].event, "ping");
        EXPECT_EQ(got[2].event, "content_block_delta");
        EXPECT_EQ(got[2].data, "{\"a\":\n1}");
        EXPECT_EQ(got[2].id, "7");
        EXPECT_EQ(got[3].event, "message");
        EXPECT_EQ(got[3].data, "plain");
        EXPECT_EQ(got[4].event, "error");
        EXPECT_EQ(json::parse(got[4].data)["error"]["type"], "overloaded_error");
    }
}

TEST(SseParser, OneByteAtATime) {
    const std::string wire = FakeMessagesServer::event("ping", json{{"type", "ping"}}) +
                             FakeMessagesServer::event("message_stop", json{{"type", "message_stop"}});
    std::vector<Event> got;
    SseParser p([&](const Event& e) { got.push_back(e); });
    for (char c : wire) p.feed(std::string_view(&c, 1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].event, "message_stop");
}

struct HttpTest : ::testing::Test {
    FakeMessagesServer fake;
    Options fast() const {
        Options o;
        o.connect_timeout_ms = 400;
        o.total_timeout_ms = 1500;
        o.retry_delay_s = 0.05;
        return o;
    }
    Request post(const std::string& base, json body = json{{"model", "m"}}) const {
        Request r;
        r.url = base + "/v1/messages";
        r.headers = {{"content-type", "application/json"}, {"x-api-key", "k"}, {"anthropic-version", "v"}};
        r.body = body.dump();
        return r;
    }
    static double seconds_since(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
};

TEST_F(HttpTest, StatusesThatAreRetriedOnce) {
    struct Case {
        int status;
        std::size_t requests;
    } cases[] = {{503, 2}, {529, 2}, {500, 2}, {429, 2}, {408, 2}, {400, 1}, {401, 1}, {404, 1}, {413, 1}};
    const HttpClient client(fast());
    for (const auto& c : cases) {
        // The script holds exactly what the client is expected to ask for.
        for (std::size_t i = 0; i < c.requests; ++i) {
            FakeMessagesServer::Reply r;
            r.status = c.status;
            r.body = FakeMessagesServer::error_body("api_error", "x");
            fake.push(r);
        }
        const std::size_t before = fake.count();
        const auto res = client.send(post(fake.base_url()));
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.failure, Failure::None);
        EXPECT_EQ(fake.count() - before, c.requests) << c.status;
        EXPECT_EQ(static_cast<std::size_t>(res.attempts), c.requests);
    }
}

TEST_F(HttpTest, RetryAnsweredTheSecondTime) {
    FakeMessagesServer::Reply busy;
    busy.status = 529;
    busy.body = FakeMessagesServer::error_body("overloaded_error", "Overloaded");
    fake.push(busy);
    const auto res = HttpClient(fast()).send(post(fake.base_url()));
    EXPECT_TRUE(res.ok());
    EXPECT_EQ(res.attempts, 2);
    EXPECT_EQ(json::parse(res.body)["content"][0]["text"], "ok");
}

TEST_F(HttpTest, RetryAfterUpToTheCapIsHonoured) {
    orvane::http::Response r;
    Options o;
    r.headers = {{"retry-after", "3"}};
    EXPECT_DOUBLE_EQ(orvane::http::retry_delay(r, o), 3.0);
    r.headers = {{"retry-after", "30"}};
    EXPECT_DOUBLE_EQ(orvane::http::retry_delay(r, o), 1.0);
    r.headers = {{"retry-after-ms", "250"}, {"retry-after", "5"}};
    EXPECT_DOUBLE_EQ(orvane::http::retry_delay(r, o), 0.25);
    r.headers = {{"retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"}};
    EXPECT_DOUBLE_EQ(orvane::http::retry_delay(r, o), 1.0);

    FakeMessagesServer::Reply busy;
    busy.status = 503;
    busy.headers = {{"retry-after", "1"}};
    fake.push(busy);
    const auto t = std::chrono::steady_clock::now();
    EXPECT_TRUE(HttpClient(fast()).send(post(fake.base_url())).ok());
    EXPECT_GE(seconds_since(t), 0.9);
}

TEST_F(HttpTest, ConnectHangFailsWithinTheConnectTimeout) {
    HangingPort hang;
    ASSERT_TRUE(hang.ok());
    const auto t = std::chrono::steady_clock::now();
    const auto res = HttpClient(fast()).send(post(hang.base_url()));
    const double took = seconds_since(t);
    EXPECT_EQ(res.failure, Failure::Connect);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.attempts, 2);  // a connection failure is worth one more try
    // Two connect timeouts and the pause between them, well under the total.
    EXPECT_LT(took, 2 * 0.4 + 0.05 + 0.6);
    EXPECT_TRUE(res.timed_out) << res.error;
}

TEST_F(HttpTest, RefusedConnectionIsAConnectFailure) {
    orvane::test::RefusingPort refusing;
    ASSERT_TRUE(refusing.ok());
    const auto res = HttpClient(fast()).send(post(refusing.base_url()));
    EXPECT_EQ(res.failure, Failure::Connect);
    EXPECT_EQ(res.attempts, 2);
}

TEST_F(HttpTest, StalledBodyFailsWithinTheTotalTimeout) {
    FakeMessagesServer::Reply slow;
    slow.body = FakeMessagesServer::message("hello there");
    slow.stall_after = 2;
    slow.stall_ms = 8000;
    fake.push(slow);
    std::string got;
    Request r = post(fake.base_url(), json{{"model", "m"}, {"stream", true}});
    r.on_body = [&](std::string_view c) {
        got.append(c);
        return true;
    };
    const auto t = std::chrono::steady_clock::now();
    const auto res = HttpClient(fast()).send(r);
    EXPECT_EQ(res.failure, Failure::Timeout);
    EXPECT_TRUE(res.timed_out);
    EXPECT_LT(seconds_since(t), 1.5 + 1.0);
    EXPECT_EQ(res.attempts, 1);  // the stream had begun: never sent again
    EXPECT_NE(got.find("message_start"), std::string::npos);
    EXPECT_EQ(fake.count(), 1u);
}

TEST_F(HttpTest, SlowAnswerBeforeAnyByteTimesOutWithoutRetry) {
    FakeMessagesServer::Reply slow;
    slow.delay_ms = 8000;
    fake.push(slow);
    const auto t = std::chrono::steady_clock::now();
    const auto res = HttpClient(fast()).send(post(fake.base_url()));
    EXPECT_EQ(res.failure, Failure::Timeout);
    EXPECT_EQ(res.attempts, 1);
    EXPECT_LT(seconds_since(t), 1.5 + 1.0);
}

TEST_F(HttpTest, StreamCutMidwayIsATransferFailureAndNotRetried) {
    FakeMessagesServer::Reply cut;
    cut.body = FakeMessagesServer::message("hello there");
    cut.cut_after = 3;
    fake.push(cut);
    Request r = post(fake.base_url(), json{{"model", "m"}, {"stream", true}});
    std::string got;
    r.on_body = [&](std::string_view c) {
        got.append(c);
        return true;
    };
    const auto res = HttpClient(fast()).send(r);
    EXPECT_EQ(res.failure, Failure::Transfer);
    EXPECT_EQ(res.attempts, 1);
    EXPECT_TRUE(res.streamed);
    EXPECT_EQ(got.find("message_stop"), std::string::npos);
}

TEST_F(HttpTest, RedirectsAreNotFollowed) {
    FakeMessagesServer::Reply moved;
    moved.status = 307;
    moved.headers = {{"Location", fake.base_url() + "/elsewhere"}};
    fake.push(moved);
    const auto res = HttpClient(fast()).send(post(fake.base_url()));
    EXPECT_EQ(res.status, 307);
    EXPECT_EQ(fake.count(), 1u);
}

TEST_F(HttpTest, HeadersAndBodyReachTheServer) {
    const auto res = HttpClient(fast()).send(post(fake.base_url(), json{{"model", "claude-haiku-5-5"}}));
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.header("Content-Type"), "application/json");
    const auto got = fake.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/v1/messages");
    EXPECT_EQ(got[0].header("x-api-key"), "k");
    EXPECT_EQ(got[0].json_body()["model"], "claude-haiku-5-5");
    EXPECT_TRUE(got[0].header("expect").empty());
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreSpoken) {
    Request r = post("file:///etc");
    r.url = "file:///etc/hostname";
    const auto res = HttpClient(fast()).send(r);
    EXPECT_EQ(res.failure, Failure::Setup);
    EXPECT_EQ(res.attempts, 1);
}

}  // namespace
