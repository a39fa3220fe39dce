#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "sync/clock.h"
#include "sync/sync_engine.h"

namespace orvane::test {
namespace {

using namespace sync;
using Reply = FakeBackend::Reply;

struct Transport : ::testing::Test {
    FakeBackend backend;
    std::string token;
    Transport() {
        backend.add_account("a@example.org", "pw");
        token = backend.session_for("a@example.org");
        server_clock::reset();
    }
    ~Transport() override { server_clock::reset(); }
    WorkerTransport transport(const std::string& base = {}) {
        return WorkerTransport(base.empty() ? backend.base_url() : base, token);
    }
};

TEST_F(Transport, RequestsGoToTheRoutesWithTheSessionAndOurName) {
    transport(backend.base_url() + "///").pull(0.0, {});
    transport().pull(0.0, {});
    const auto pulls = backend.requests("GET /v1/sync/pull");
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[0].path, pulls[1].path);
    EXPECT_EQ(pulls[0].raw_query, pulls[1].raw_query);
    EXPECT_EQ(pulls[0].header("authorization"), "Bearer " + token);
    EXPECT_EQ(pulls[0].header("user-agent"), "Orvane/1");
    EXPECT_EQ(pulls[0].header("content-type"), "application/json");
    // Only `since` without kinds; with kinds a comma-joined list.
    EXPECT_EQ(pulls[0].raw_query, "since=0.0");
    transport().pull(12.5, {"note", "task"});
    EXPECT_EQ(backend.requests("GET /v1/sync/pull").back().raw_query, "since=12.5&kinds=note%2Ctask");
    EXPECT_EQ(backend.requests("GET /v1/sync/pull").back().query.at("kinds"), "note,task");

    transport().push({json{{"kind", "goal"}, {"id", "g1"}, {"updated_at", 5.0}, {"deleted", false},
                           {"payload", {{"title", "t"}}}}});
    EXPECT_EQ(backend.requests("POST /v1/sync/push").at(0).json_body()["records"][0]["id"], "g1");
    EXPECT_EQ(transport().purge()["ok"], true);
    EXPECT_EQ(backend.requests("POST /v1/sync/purge").at(0).body, "");
}

TEST_F(Transport, NothingIsSentWithoutATokenOrOverAnAddressInClear) {
    const struct {
        const char* name;
        std::string base, token;
        const char* text;
    } cases[] = {
        {"no token", backend.base_url(), "  ", "no backend url / auth token"},
        {"no address", "", token, "no backend url / auth token"},
        {"plain http to another machine", "http://sync.example.org", token, "the backend address is not https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WorkerTransport(c.base, c.token).pull(0, {});
            ADD_FAILURE() << "no failure";
        } catch (const SyncUnavailable& e) {
            EXPECT_EQ(e.status(), 0);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    EXPECT_EQ(backend.total(), 0u);
}

TEST_F(Transport, TheHeldWaitIsClamped) {
    const struct {
        double asked;
        long long hold;
        double socket;
    } cases[] = {{0, 1, 9.0}, {-4, 1, 9.0}, {100, 25, 33.0}, {12.7, 12, 20.7}, {25, 25, 33.0}};
    for (const auto& c : cases) {
        const WaitPlan p = wait_plan(c.asked);
        EXPECT_EQ(p.hold_s, c.hold) << c.asked;
        EXPECT_NEAR(p.socket_s, c.socket, 1e-9) << c.asked;
    }
    // Over the wire: a hold asked of 0 goes out as 1 second.
    const json answer = transport().wait(1e12, {"timer"}, 0);
    EXPECT_EQ(answer["waited"], true);
    EXPECT_EQ(backend.requests("GET /v1/sync/wait").at(0).raw_query, "since=1000000000000.0&timeout=1&kinds=timer");
}

TEST_F(Transport, ARateLimitSaysHowLongToWait) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        json body;
        double wait;
    } cases[] = {
        {"Retry-After 0", {{"Retry-After", "0"}}, json::object(), 1.0},
        {"Retry-After 120", {{"Retry-After", " 120 "}}, json{{"retry_after_seconds", 30}}, 120.0},
        {"a date in Retry-After", {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, json{{"retry_after_seconds", 30}}, 30.0},
        {"the body's 30", {}, json{{"retry_after_seconds", 30}}, 30.0},
        {"neither", {}, json::object(), 60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = FakeBackend::json_reply(429, c.body);
        r.headers = c.headers;
        backend.queue("GET /v1/sync/pull", r);
        try {
            transport().pull(0, {});
            ADD_FAILURE() << "no failure";
        } catch (const SyncRateLimited& e) {
            EXPECT_EQ(e.retry_after(), c.wait);
            EXPECT_EQ(std::string(e.what()), "rate limited, retry after " + std::to_string(int(c.wait)) + "s");
        }
    }
}

TEST_F(Transport, AnswersMapToTheErrorKinds) {
    enum class Kind { Auth, TooLarge, Unavailable, General };
    const struct {
        int status;
        Kind kind;
        const char* text;
    } cases[] = {
        {401, Kind::Auth, "http 401"},          {413, Kind::TooLarge, "http 413"},
        {404, Kind::Unavailable, "http 404"},   {402, Kind::Unavailable, "http 402"},
        {403, Kind::Unavailable, "http 403"},   {503, Kind::Unavailable, "http 503"},
        {500, Kind::General, "http 500"},       {302, Kind::General, "http 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Reply r = FakeBackend::json_reply(c.status, FakeBackend::error_body("x", "y"));
        if (c.status == 302) r.headers = {{"Location", "https://elsewhere.example.org/"}};
        backend.queue("GET /v1/sync/wait", r);
        try {
            transport().wait(0, {}, 1);
            ADD_FAILURE() << "no failure";
        } catch (const SyncAuthExpired& e) {
            EXPECT_EQ(c.kind, Kind::Auth);
            EXPECT_STREQ(e.what(), c.text);
        } catch (const SyncTooLarge& e) {
            EXPECT_EQ(c.kind, Kind::TooLarge);
            EXPECT_STREQ(e.what(), c.text);
        } catch (const SyncUnavailable& e) {
            EXPECT_EQ(c.kind, Kind::Unavailable);
            EXPECT_EQ(e.status(), c.status);
            EXPECT_STREQ(e.what(), c.text);
        } catch (const SyncRateLimited&) {
            ADD_FAILURE() << "rate limited";
        } catch (const SyncError& e) {
            EXPECT_EQ(c.kind, Kind::General);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Offline: nobody listens at the port.
    try {
        transport("http://127.0.0.1:" + std::to_string(FakeBackend::closed_port())).pull(0, {});
        ADD_FAILURE() << "no failure";
    } catch (const SyncUnavailable& e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(std::string(e.what()).rfind("offline: ", 0), 0u) << e.what();
    }
    // A success with nothing in it is an empty object; one that is not JSON fails.
    backend.queue("POST /v1/sync/purge", FakeBackend::raw_reply(200, "", "application/json"));
    EXPECT_EQ(transport().purge(), json::object());
    backend.queue("POST /v1/sync/purge", FakeBackend::raw_reply(200, "<html>", "text/html"));
    EXPECT_THROW(transport().purge(), SyncError);
}

TEST_F(Transport, PhoneNotificationTextsAreCut) {
    std::string title;
    for (int i = 0; i < 200; ++i) title += (i % 2 ? "é" : "a");
    transport().schedule_push("timer:1", 1800000000.5, title, "body");
    const json booked = backend.requests("POST /v1/push/schedule").at(0).json_body();
    EXPECT_EQ(booked["title"].get<std::string>(), title.substr(0, 60 * 3));  // 120 characters, 180 bytes
    EXPECT_EQ(booked["fire_at"], 1800000000.5);
    EXPECT_EQ(booked["url"], "/app/timers");
    EXPECT_EQ(booked["body"], "body");
    transport().send_push("timer:1", "Done", "", "/app/x");
    EXPECT_EQ(backend.requests("POST /v1/push/send").at(0).json_body(),
              (json{{"key", "timer:1"}, {"title", "Done"}, {"body", ""}, {"url", "/app/x"}}));
    transport().cancel_push("timer:1");
    EXPECT_EQ(backend.requests("POST /v1/push/cancel").at(0).json_body(), (json{{"key", "timer:1"}}));
}

TEST_F(Transport, TheServersTimeFeedsTheServerClock) {
    backend.set_clock_offset(300);
    transport().pull(0, {});
    EXPECT_NEAR(server_clock::offset(), 300, 1.0);
    transport().wait(1e12, {}, 1);
    EXPECT_EQ(server_clock::state().measured, 2);
    // An answer without a time is no sample.
    backend.queue("GET /v1/sync/pull", FakeBackend::json_reply(200, json{{"records", json::array()}}));
    transport().pull(0, {});
    EXPECT_EQ(server_clock::state().measured, 2);
    EXPECT_EQ(server_clock::state().ignored, 0);
}

TEST_F(Transport, AnAbortEndsAHeldWaitAtOnce) {
    auto handle = std::make_shared<AbortHandle>();
    std::thread aborter([&] {
        ASSERT_TRUE(backend.wait_held("GET /v1/sync/wait"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        handle->abort();
    });
    const auto start = std::chrono::steady_clock::now();
    double aborted_at = 0;
    try {
        transport().wait(1e12, {}, 25, handle);
        ADD_FAILURE() << "the wait ran out";
    } catch (const SyncError&) {
        aborted_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    aborter.join();
    EXPECT_LT(aborted_at, 0.1 + 0.5);
    EXPECT_TRUE(handle->aborted());
}

TEST_F(Transport, AnAbortBeforeTheConnectionClosesItAtOnceAndResetRearms) {
    auto handle = std::make_shared<AbortHandle>();
    handle->abort();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(transport().wait(1e12, {}, 25, handle), SyncError);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    EXPECT_EQ(backend.count("GET /v1/sync/wait"), 0);
    handle->reset();
    EXPECT_FALSE(handle->aborted());
    EXPECT_EQ(transport().wait(1e12, {}, 1, handle)["waited"], true);
}

TEST_F(Transport, NoTokenReachesTheLog) {
    LogWatch watch;
    backend.queue("GET /v1/sync/pull", FakeBackend::json_reply(500, json::object()));
    EXPECT_THROW(transport().pull(0, {}), SyncError);
    transport().push({json{{"kind", "note"}, {"id", "n"}, {"updated_at", 1.0}, {"payload", {{"body_md", "diary"}}}}});
    EXPECT_EQ(watch.line_with(token), "");
    EXPECT_EQ(watch.line_with("diary"), "");
}

}  // namespace
}  // namespace orvane::test
