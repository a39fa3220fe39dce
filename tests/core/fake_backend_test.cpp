// The backend stand-in's own model of sync, the part every sync test leans
// on: the newest copy of a record wins, pages follow the change numbers, and
// the held wait answers at the first newer record or says it waited.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fakes/fake_backend.h"

namespace orvane {
namespace {

using test::FakeBackend;

struct Client {
    explicit Client(FakeBackend& fake, std::string token) : http("127.0.0.1", fake.port()), token(std::move(token)) {
        http.set_read_timeout(30, 0);
    }
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + token}}; }
    std::pair<int, json> get(const std::string& target) {
        auto r = http.Get(target, headers());
        return {r ? r->status : 0, r ? parse_or_discarded(r->body) : json()};
    }
    std::pair<int, json> post(const std::string& path, const json& body) {
        auto r = http.Post(path, headers(), body.dump(), "application/json");
        return {r ? r->status : 0, r ? parse_or_discarded(r->body) : json()};
    }
    httplib::Client http;
    std::string token;
};

json envelope(const std::string& kind, const std::string& id, double at, json payload = json::object()) {
    return json{{"kind", kind}, {"id", id}, {"updated_at", at}, {"deleted", false}, {"payload", payload}};
}

TEST(FakeBackendSync, TheNewestCopyOfARecordWins) {
    FakeBackend fake;
    fake.add_account("dee@example.test", "long enough");
    Client c(fake, fake.session_for("dee@example.test"));
    EXPECT_EQ(c.post("/v1/sync/push", {{"records", {envelope("note", "n1", 100, {{"v", 1}})}}}).first, 200);
    EXPECT_EQ(c.post("/v1/sync/push", {{"records", {envelope("note", "n1", 90, {{"v", 0}})}}}).first, 200);
    auto [status, page] = c.get("/v1/sync/pull?since=0");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(page["records"].size(), 1u);
    EXPECT_EQ(page["records"][0]["payload"]["v"], 1) << "an older copy changes nothing";
    const double first_cursor = page["cursor"].get<double>();

    c.post("/v1/sync/push", {{"records", {envelope("note", "n1", 110, {{"v", 2}})}}});
    auto [s2, newer] = c.get("/v1/sync/pull?since=" + std::to_string(first_cursor));
    ASSERT_EQ(newer["records"].size(), 1u);
    EXPECT_EQ(newer["records"][0]["payload"]["v"], 2);
    EXPECT_GT(newer["cursor"].get<double>(), first_cursor);
    EXPECT_EQ(fake.sync_records("dee@example.test").size(), 1u);

    // A stranger's token, a batch over the limit, and the server's stamps.
    Client stranger(fake, "nope");
    EXPECT_EQ(stranger.get("/v1/sync/pull?since=0").first, 401);
    fake.set_body_limit(64);
    EXPECT_EQ(c.post("/v1/sync/push", {{"records", {envelope("note", "n2", 1, {{"text", std::string(100, 'x')}})}}}).first, 413);
    fake.set_body_limit(0);
    fake.set_clock_offset(3600);
    fake.set_stamped(true);
    auto [s3, stamped] = c.post("/v1/sync/push", {{"records", {envelope("task", "t1", 5)}}});
    const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(stamped["stamped"]["t1"].get<double>(), wall + 3600, 30);
    EXPECT_NEAR(c.get("/v1/sync/pull?since=0").second["now"].get<double>(), wall + 3600, 30);
    EXPECT_EQ(c.post("/v1/sync/purge", json::object()).second["deleted"], 2);
}

TEST(FakeBackendSync, PagesFollowTheChangeNumbers) {
    FakeBackend fake;
    fake.add_account("eve@example.test", "long enough");
    Client c(fake, fake.session_for("eve@example.test"));
    fake.set_page_size(2);
    for (int i = 0; i < 5; ++i) fake.put_record("eve@example.test", envelope("note", "n" + std::to_string(i), 10 + i));
    fake.put_record("eve@example.test", envelope("goal", "g1", 50));
    double cursor = 0;
    std::vector<std::string> ids;
    std::vector<bool> more;
    for (int page = 0; page < 5; ++page) {
        auto [status, answer] = c.get("/v1/sync/pull?since=" + std::to_string(cursor) + "&kinds=note%2Ctask");
        ASSERT_EQ(status, 200);
        for (const auto& r : answer["records"]) ids.push_back(r["id"]);
        more.push_back(answer["more"].get<bool>());
        cursor = answer["cursor"].get<double>();
        if (!answer["more"].get<bool>()) break;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(more, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(c.get("/v1/sync/pull?since=" + std::to_string(cursor) + "&kinds=note").second["records"].size(), 0u);
}

TEST(FakeBackendSync, TheHeldWait) {
    FakeBackend fake;
    fake.add_account("fay@example.test", "long enough");
    Client c(fake, fake.session_for("fay@example.test"));
    fake.put_record("fay@example.test", envelope("note", "old", 1));
    const double cursor = c.get("/v1/sync/pull?since=0").second["cursor"].get<double>();

    // Nothing newer: the hold runs out and hands the cursor back.
    auto [status, waited] = c.get("/v1/sync/wait?since=" + std::to_string(cursor) + "&timeout=1");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(waited["waited"], true);
    EXPECT_EQ(waited["cursor"].get<double>(), cursor);
    EXPECT_TRUE(waited["records"].empty());

    // A record of another kind does not end the hold; one of the asked kind does, at once.
    const auto start = std::chrono::steady_clock::now();
    std::thread phone([&] {
        ASSERT_TRUE(fake.wait_held("GET /v1/sync/wait"));
        fake.put_record("fay@example.test", envelope("goal", "g", 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fake.put_record("fay@example.test", envelope("note", "new", 3));
    });
    auto [s2, answer] = c.get("/v1/sync/wait?since=" + std::to_string(cursor) + "&timeout=20&kinds=note");
    phone.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(answer.contains("waited"));
    ASSERT_EQ(answer["records"].size(), 1u);
    EXPECT_EQ(answer["records"][0]["id"], "new");
}

TEST(FakeBackendScript, QueuedAnswersHoldsAndAbsentRoutes) {
    FakeBackend fake;
    httplib::Client http("127.0.0.1", fake.port());
    FakeBackend::Reply limited = FakeBackend::json_reply(429, FakeBackend::error_body("rate_limited", "Slow down."));
    limited.headers = {{"Retry-After", "7"}};
    fake.queue("POST /v1/usage", limited);
    auto r = http.Post("/v1/usage", R"({"install_id":"i","events":["a"]})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(r->get_header_value("Retry-After"), "7");
    // The script ran out: the service's own answer again.
    r = http.Post("/v1/usage", R"({"install_id":"i","events":["a"]})", "application/json");
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(fake.usage().size(), 1u);
    EXPECT_EQ(fake.count("POST /v1/usage"), 2);

    FakeBackend::Reply held = FakeBackend::json_reply(200, {{"ok", true}});
    held.hold = true;
    fake.queue("GET /latest.json", held);
    std::thread t([&] {
        httplib::Client other("127.0.0.1", fake.port());
        auto a = other.Get("/latest.json");
        EXPECT_TRUE(a && a->status == 200);
    });
    ASSERT_TRUE(fake.wait_held("GET /latest.json"));
    fake.release();
    t.join();

    FakeBackend::Reply cut;
    cut.cut = true;
    fake.queue("GET /latest.json", cut);
    r = http.Get("/latest.json");
    EXPECT_FALSE(r && r->status == 200 && !r->body.empty()) << "the body never came";

    fake.absent("GET /latest.json");
    httplib::Client fresh("127.0.0.1", fake.port());
    r = fresh.Get("/latest.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(parse_or_discarded(r->body)["error"]["code"], "not_found");
}

// The refused port stays out of everyone's reach for the whole run: a server
// started later (of this test or of one running beside it) can never be
// handed it, so requests meant to be refused never land on a stranger.
TEST(FakeBackendPorts, TheClosedPortRefusesAndCannotBeTakenWhileTheRunLasts) {
    const int port = FakeBackend::closed_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(FakeBackend::closed_port(), port) << "one port for the run";

    httplib::Client http("127.0.0.1", port);
    http.set_connection_timeout(2, 0);
    EXPECT_FALSE(http.Get("/v1/health")) << "nothing answers there";

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // as the servers bind
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_NE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << "the port is still held";
    ::close(fd);
}

}  // namespace
}  // namespace orvane
