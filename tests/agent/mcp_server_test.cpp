// The agent-access server on port 0, driven by a raw-socket client: the
// access matrix (Host, method, path, token, Origin -> status, body, CORS
// headers), bounded and refused bodies, batches and notifications, the
// first claim of a browser token, and the faults: idle connections, a
// throwing tool, and a log that never holds a token, a body, an install id
// or what a browser said.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "agent/browser_clients.h"
#include "agent/mcp_messages.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "core/settings.h"
#include "raw_http.h"
#include "registry_fixture.h"
#include "orvane_version.h"

namespace orvane::test {
namespace {

using agent::OrvaneMCP;

constexpr const char* kWebPin = "https://app.example.com";
constexpr const char* kOffPin = "https://off.example.com";
constexpr const char* kStarPin = "https://*.example.com";
constexpr const char* kClaimedInstall = "install-claimed-77";
constexpr const char* kOtherInstall = "install-intruder-99";
constexpr const char* kBrowserWords = "Zebra Browser";

const std::string kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

struct Server : RegistryRig {
    std::shared_ptr<agent::LocalClientRegistry> shared{reg.get(), [](auto*) {}};
    std::shared_ptr<agent::PairingDesk> desk = std::make_shared<agent::PairingDesk>(*config, shared);
    agent::Providers providers;
    std::unique_ptr<OrvaneMCP> server;
    int port = 0;
    std::string full, web, off, revoked, star, claimed, fresh_ext;

    Server() {
        providers.get_status = [] { return json{{"app_version", ORVANE_VERSION}, {"away_mode", false}}; };
        full = add("Agent", "agent", {"*"}).second;
        web = remember(reg->register_client("Web agent", "agent", kWebPin, {"read"}).second);
        auto off_client = reg->register_client("Off agent", "agent", kOffPin, {"read"});
        off = remember(off_client.second);
        reg->set_enabled(off_client.first.id, false);
        auto gone = add("Gone", "agent", {"read"});
        revoked = gone.second;
        reg->revoke(gone.first.id);
        auto starred = reg->register_client("Star agent", "agent", "https://star.example.com", {"read"});
        star = remember(starred.second);
        // A hand-edited configuration may hold a wildcard pin.
        config->update([&](json& tree) {
            for (json& c : tree["state"]["local_clients"])
                if (c["id"] == starred.first.id) c["origin"] = kStarPin;
        });
        auto owned = reg->register_client("Owned browser", "extension", {}, agent::EXTENSION_SCOPES);
        claimed = remember(owned.second);
        reg->claim_browser(owned.first.id, kClaimedInstall, "Chrome");
        fresh_ext = remember(reg->register_client("Fresh browser", "extension", {}, agent::EXTENSION_SCOPES).second);
        start();
    }
    ~Server() override {
        if (server) server->stop();
        for (const std::string* t : {&full, &web, &off, &revoked, &star, &claimed, &fresh_ext})
            EXPECT_FALSE(logs.mentions(*t)) << "a token reached the log";
        for (const char* secret : {kClaimedInstall, kOtherInstall, kBrowserWords, "quokka", "install-first-0001"})
            EXPECT_FALSE(logs.mentions(secret)) << secret;
    }
    void start() {
        server = std::make_unique<OrvaneMCP>(std::string(), providers, shared, desk);
        port = server->start(0);
        ASSERT_GT(port, 0);
    }
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port); }
    RawReply send(const std::string& bytes) { return raw_exchange(port, bytes); }
};

// The CORS headers of a reply, by name.
std::map<std::string, std::string> cors_of(const RawReply& r) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : r.headers)
        if (k.rfind("Access-Control-", 0) == 0 || k == "Vary") out[k] = v;
    return out;
}

std::map<std::string, std::string> expected_cors(const std::string& origin, bool pairing) {
    const std::string allow =
        std::string(pairing ? "" : "authorization, ") +
        "content-type, x-orvane-browser, x-orvane-browser-id, x-orvane-extension-version";
    return {{"Access-Control-Allow-Origin", origin},
            {"Access-Control-Allow-Methods", "POST, OPTIONS"},
            {"Access-Control-Allow-Headers", allow},
            {"Access-Control-Allow-Private-Network", "true"},
            {"Access-Control-Max-Age", "600"},
            {"Vary", "Origin"}};
}

TEST_F(Server, TheAccessMatrix) {
    const std::string ext = agent::EXTENSION_ORIGIN;
    struct Case {
        std::string what;
        std::string method;
        std::string target;
        std::vector<std::string> lines;  // besides Host, unless a line names Host
        std::optional<std::string> body;
        int status;
        json reply;               // the JSON body; null for none
        std::string cors;         // "" none, else the echoed origin
        bool pairing_cors = false;
    };
    const auto bearer = [](const std::string& t) { return "Authorization: Bearer " + t; };
    std::string wrong = full;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    const json ok_ping{{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}};
    const json bad_host{{"error", "bad host"}};
    const json bad_origin{{"error", "bad origin"}};
    const json no_token{{"error", "missing/invalid token"}};
    const json unknown_path{{"error", "unknown path"}};
    const json use_post{{"error", "POST JSON-RPC to /mcp"}};
    const json parse_error{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "Parse error"}}}};
    const json not_object{{"error", "expected a JSON object"}};
    const json too_large{{"jsonrpc", "2.0"},
                         {"id", nullptr},
                         {"error", {{"code", -32600}, {"message", "Request body too large: the limit is 1048576 bytes"}}}};
    const std::vector<Case> cases{
        // Host: loopback names with any port pass; anything else is refused first.
        {"Host localhost with a port", "POST", "/mcp", {"Host: localhost:1234", bearer(full)}, kPing, 200, ok_ping, ""},
        {"Host [::1]", "POST", "/mcp", {"Host: [::1]:80", bearer(full)}, kPing, 200, ok_ping, ""},
        {"Host in capitals", "POST", "/mcp", {"Host: LOCALHOST", bearer(full)}, kPing, 200, ok_ping, ""},
        {"Host elsewhere", "POST", "/mcp", {"Host: evil.example.com", bearer(full)}, kPing, 403, bad_host, ""},
        {"Host beginning with localhost", "POST", "/mcp", {"Host: localhost.evil.com:80", bearer(full)}, kPing, 403,
         bad_host, ""},
        {"Host elsewhere on a pairing door", "POST", "/pair", {"Host: rebind.example"}, "{}", 403, bad_host, ""},
        {"Host elsewhere on a preflight", "OPTIONS", "/pair", {"Host: rebind.example", "Origin: " + ext}, {}, 403,
         bad_host, ""},
        {"Host elsewhere on GET", "GET", "/mcp", {"Host: 10.0.0.1"}, {}, 403, bad_host, ""},
        // Methods.
        {"GET", "GET", "/mcp", {}, {}, 405, use_post, ""},
        {"GET elsewhere, pinned origin", "GET", "/x", {"Origin: " + std::string(kWebPin)}, {}, 405, use_post, kWebPin},
        {"PUT", "PUT", "/mcp", {bearer(full)}, {}, 501, nullptr, ""},
        {"DELETE", "DELETE", "/mcp", {}, {}, 501, nullptr, ""},
        // Paths.
        {"/mcp/", "POST", "/mcp/", {bearer(full)}, kPing, 200, ok_ping, ""},
        {"/mcp//", "POST", "/mcp//", {bearer(full)}, kPing, 200, ok_ping, ""},
        {"/", "POST", "/", {bearer(full)}, kPing, 200, ok_ping, ""},
        {"/mcp with a query", "POST", "/mcp?x=1", {bearer(full)}, kPing, 200, ok_ping, ""},
        {"/mcp/ with a query", "POST", "/mcp/?x=1&y", {bearer(full)}, kPing, 200, ok_ping, ""},
        {"/pair with a query", "POST", "/pair?x=1", {}, "{}", 200, json{{"state", "denied"}, {"retry_after", 600}}, ""},
        {"a query alone does not name /mcp", "POST", "/tools?/mcp", {bearer(full)}, kPing, 404, unknown_path, ""},
        {"an unknown path", "POST", "/tools", {bearer(full)}, kPing, 404, unknown_path, ""},
        // Tokens.
        {"no token", "POST", "/mcp", {}, kPing, 401, no_token, ""},
        {"a wrong token", "POST", "/mcp", {bearer(wrong)}, kPing, 401, no_token, ""},
        {"not a bearer", "POST", "/mcp", {"Authorization: Basic " + full}, kPing, 401, no_token, ""},
        {"a switched-off client", "POST", "/mcp", {bearer(off)}, kPing, 401, no_token, ""},
        {"a revoked client", "POST", "/mcp", {bearer(revoked)}, kPing, 401, no_token, ""},
        {"another install's token", "POST", "/mcp", {bearer(claimed), "X-Orvane-Browser-Id: " + std::string(kOtherInstall)},
         kPing, 409, json{{"error", agent::TAKEN_MESSAGE}}, ""},
        {"the owning install", "POST", "/mcp", {bearer(claimed), "X-Orvane-Browser-Id: " + std::string(kClaimedInstall),
                                                "X-Orvane-Browser: Chrome"},
         kPing, 200, ok_ping, ""},
        // Origins.
        {"a web page", "POST", "/mcp", {bearer(full), "Origin: https://evil.example"}, kPing, 403, bad_origin, ""},
        {"null", "POST", "/mcp", {bearer(full), "Origin: null"}, kPing, 403, bad_origin, ""},
        {"loopback with a port", "POST", "/mcp", {bearer(full), "Origin: http://localhost:3000"}, kPing, 200, ok_ping,
         ""},
        {"loopback, capital HTTPS", "POST", "/mcp", {bearer(full), "Origin: HTTPS://127.0.0.1"}, kPing, 200, ok_ping,
         ""},
        {"[::1] with a port", "POST", "/mcp", {bearer(full), "Origin: http://[::1]:5173"}, kPing, 200, ok_ping, ""},
        {"localhost and more labels", "POST", "/mcp", {bearer(full), "Origin: http://localhost.evil.com"}, kPing, 403,
         bad_origin, ""},
        {"its pin, in capitals", "POST", "/mcp", {bearer(web), "Origin: HTTPS://APP.EXAMPLE.COM"}, kPing, 200, ok_ping,
         kWebPin},
        {"another client's pin", "POST", "/mcp", {bearer(full), "Origin: " + std::string(kWebPin)}, kPing, 403,
         bad_origin, kWebPin},
        {"a non-ASCII origin", "POST", "/mcp", {bearer(web), "Origin: https://\xc3\xa4pp.example.com"}, kPing, 403,
         bad_origin, ""},
        {"a wildcard pin never matches", "POST", "/mcp", {bearer(star), "Origin: https://a.example.com"}, kPing, 403,
         bad_origin, ""},
        {"a wildcard origin", "POST", "/mcp", {bearer(star), "Origin: " + std::string(kStarPin)}, kPing, 403,
         bad_origin, ""},
        // Preflights.
        {"preflight from a pin", "OPTIONS", "/mcp", {"Origin: " + std::string(kWebPin)}, {}, 204, nullptr, kWebPin},
        {"preflight from a switched-off pin", "OPTIONS", "/mcp", {"Origin: " + std::string(kOffPin)}, {}, 204, nullptr,
         ""},
        {"preflight from the wildcard pin", "OPTIONS", "/mcp", {"Origin: " + std::string(kStarPin)}, {}, 204, nullptr,
         ""},
        {"preflight on /pair from the extension", "OPTIONS", "/pair", {"Origin: " + ext}, {}, 204, nullptr, ext, true},
        {"preflight on /pair/status/ from the extension", "OPTIONS", "/pair/status/", {"Origin: " + ext}, {}, 204,
         nullptr, ext, true},
        {"preflight on /pair/app from the extension", "OPTIONS", "/pair/app", {"Origin: " + ext}, {}, 204, nullptr, ""},
        {"preflight on /pair/app from a pin", "OPTIONS", "/pair/app", {"Origin: " + std::string(kWebPin)}, {}, 204,
         nullptr, kWebPin},
        {"preflight on /pair from a web page", "OPTIONS", "/pair", {"Origin: https://evil.example"}, {}, 204, nullptr,
         ""},
        // Pairing doors.
        {"/pair/app with an origin", "POST", "/pair/app", {"Origin: http://localhost"}, R"({"app":"claude"})", 403,
         bad_origin, ""},
        {"/pair from a web page", "POST", "/pair", {"Origin: https://evil.example"}, "{}", 403, bad_origin, ""},
        {"/pair with an empty body", "POST", "/pair", {"Content-Length: 0"}, "", 200,
         json{{"state", "denied"}, {"retry_after", 600}}, ""},
        {"/pair with no length", "POST", "/pair", {}, {}, 200, json{{"state", "denied"}, {"retry_after", 600}}, ""},
        {"/pair with a list", "POST", "/pair/", {}, "[1]", 400, not_object, ""},
        {"/pair with a lying length", "POST", "/pair", {"Content-Length: 1048577"}, {}, 400, not_object, ""},
        {"/pair/app without an app", "POST", "/pair/app", {}, R"({"install_id":"install-app-0001"})", 200,
         json{{"state", "off"}}, ""},
        {"/pair/app for another app", "POST", "/pair/app", {}, R"({"app":"Notepad","install_id":"install-app-0001"})",
         200, json{{"state", "off"}}, ""},
        {"/pair/status for nothing", "POST", "/pair/status", {"Origin: " + ext}, R"({"request_id":"pr_x"})", 200,
         json{{"state", "unknown"}}, ext, true},
        // Bodies.
        {"not JSON", "POST", "/mcp", {bearer(full)}, "{\"jsonrpc\":", 400, parse_error, ""},
        {"no body", "POST", "/mcp", {bearer(full)}, {}, 400, parse_error, ""},
        {"a negative length", "POST", "/mcp", {bearer(full), "Content-Length: -1"}, {}, 400, parse_error, ""},
        {"a length in words", "POST", "/mcp", {bearer(full), "Content-Length: ten"}, {}, 400, parse_error, ""},
        // A body over the bound is refused unread, as too large, naming the bound.
        {"1,048,577 declared bytes", "POST", "/mcp", {bearer(full), "Content-Length: 1048577"}, {}, 413, too_large, ""},
        {"2 MiB declared", "POST", "/mcp", {bearer(full), "Content-Length: 2097152"}, {}, 413, too_large, ""},
        {"a length past every number", "POST", "/mcp", {bearer(full), "Content-Length: 000099999999999999999999"}, {},
         413, too_large, ""},
        {"chunked, no length", "POST", "/mcp", {bearer(full), "Transfer-Encoding: chunked"},
         "2e\r\n" + kPing + "\r\n0\r\n\r\n", 400, parse_error, ""},
        {"not UTF-8", "POST", "/mcp", {bearer(full)}, "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xff\"}", 400,
         parse_error, ""},
        {"a batch", "POST", "/mcp", {bearer(full)}, "[" + kPing + "]", 400,
         json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32600}, {"message", "Batching unsupported"}}}},
         ""},
        {"a notification", "POST", "/mcp", {bearer(full)}, R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
         202, nullptr, ""},
        {"an invalid request", "POST", "/mcp", {bearer(full)}, R"({"jsonrpc":"1.0","id":3})", 200,
         json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32600}, {"message", "Invalid request"}}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = c.lines;
        const bool names_host = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("Host:", 0) == 0;
        });
        if (!names_host) lines.insert(lines.begin(), host());
        const RawReply r = send(raw_request(c.method, c.target, lines, c.body));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.status, c.status);
        ASSERT_TRUE(r.header("Content-Length"));
        if (c.reply.is_null()) {
            EXPECT_EQ(r.body, "");
            EXPECT_EQ(*r.header("Content-Length"), "0");
            EXPECT_FALSE(r.header("Content-Type"));
        } else {
            EXPECT_EQ(r.json_body(), c.reply) << r.body;
            EXPECT_EQ(*r.header("Content-Type"), "application/json");
            EXPECT_EQ(*r.header("Content-Length"), std::to_string(r.body.size()));
        }
        const std::map<std::string, std::string> want =
            c.cors.empty() ? std::map<std::string, std::string>() : expected_cors(c.cors, c.pairing_cors);
        EXPECT_EQ(cors_of(r), want);
    }
}

// Every form of Host: loopback names and addresses, bare or with a port, pass;
// anything else, no Host, an empty one, a second Host or a second length is
// refused before routing, over HTTP/1.0 as over HTTP/1.1.
TEST_F(Server, TheHostHeaderIsParsedWhole) {
    struct Case {
        std::vector<std::string> lines;  // the Host lines (and others) as sent
        int status;
        bool http10 = false;
    };
    const std::vector<Case> cases{
        {{"Host: localhost"}, 200},
        {{"Host: localhost:8377"}, 200},
        {{"Host: LocalHost:1"}, 200},
        {{"Host: 127.0.0.1"}, 200},
        {{"Host: 127.0.0.1:65535"}, 200},
        {{"Host: [::1]"}, 200},
        {{"Host: [::1]:80"}, 200},
        {{"Host: localhost:08377"}, 200},  // leading zeros are still a number in range
        {{"Host:   127.0.0.1:8377  "}, 200},
        {{}, 403},           // no Host at all: nothing says the request meant this computer
        {{"Host:"}, 403},    // empty: no authority named
        {{"Host:   "}, 403},
        {{}, 403, true},     // HTTP/1.0 names its Host like any other client here
        {{"Host:"}, 403, true},
        {{"Host: 127.0.0.1:8377"}, 200, true},
        {{"Host: evil.com"}, 403, true},
        {{"Host: localhost", "Host: evil.com"}, 403, true},
        {{"Host: [::1]evil.com"}, 403},
        {{"Host: localhost:80 evil.com"}, 403},
        {{"Host: localhost", "Host: localhost"}, 403},
        {{"Host: localhost", "Host: evil.com"}, 403},
        {{"Host: evil.com", "host: localhost"}, 403},
        {{"Host: localhost:"}, 403},
        {{"Host: [::1]:"}, 403},
        {{"Host: localhost:http"}, 403},
        {{"Host: localhost:0"}, 403},
        {{"Host: localhost:65536"}, 403},
        {{"Host: localhost:123456"}, 403},
        {{"Host: localhost:-1"}, 403},
        {{"Host: localhost:80:80"}, 403},
        {{"Host: a@localhost"}, 403},
        {{"Host: localhost@evil.com"}, 403},
        {{"Host: localhost."}, 403},  // no client here writes the root's dot; refused
        {{"Host: localhost.evil.com"}, 403},
        {{"Host: evil.com"}, 403},
        {{"Host: 127.0.0.2"}, 403},   // only the one address the server binds
        {{"Host: 127.1"}, 403},
        {{"Host: ::1"}, 403},
        {{"Host: [::1"}, 403},
        {{"Host: [0:0:0:0:0:0:0:1]"}, 403},
        {{"Host: localhost :80"}, 403},
        {{"Host: localhost,evil.com"}, 403},
        {{"Host: localhost", "Content-Length: 40", "Content-Length: 40"}, 400},
        {{"Host: localhost", "Content-Length: 40", "Content-Length: 0"}, 400},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& l : c.lines) what += "[" + l + "]";
        if (c.http10) what += " over HTTP/1.0";
        SCOPED_TRACE(what);
        std::vector<std::string> lines = c.lines;
        lines.push_back("Authorization: Bearer " + full);
        const bool framed = std::any_of(c.lines.begin(), c.lines.end(),
                                        [](const std::string& l) { return l.rfind("Content-Length:", 0) == 0; });
        std::string bytes = raw_request("POST", "/mcp", lines, framed ? std::nullopt : std::optional(kPing));
        if (framed) bytes += kPing;
        if (c.http10) bytes.replace(bytes.find(" HTTP/1.1\r\n"), 9, " HTTP/1.0");
        ASSERT_EQ(kPing.size(), 40u);
        const RawReply r = send(bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 403) {
            EXPECT_EQ(r.json_body(), json({{"error", "bad host"}}));
        }
        if (c.status == 200) {
            EXPECT_EQ(r.json_body()["result"], json::object());
        }
    }
    // Refusals are logged by cause, once a minute: not once per request.
    EXPECT_EQ(logs.infos("MCP server refused: bad host"), 1);
    EXPECT_EQ(logs.infos("MCP server refused: conflicting lengths"), 1);
}

// A body over the bound sent whole, as a client that never reads the bound
// sends it: the answer says it is too large and names the bound, and
// nothing of it runs.
TEST_F(Server, ABodyOverTheBoundIsTooLarge) {
    server->stop();
    std::atomic<int> writes{0};
    providers.apply_changes = [&writes](const json&) {
        ++writes;
        return std::make_pair(true, std::string("Applied."));
    };
    start();
    std::string body =
        R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"add_task","arguments":{"title":"t"}}})";
    body.insert(body.size() - 1, std::string(2u << 20, ' '));
    const RawReply r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, body));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.json_body()["error"], json({{"code", -32600}, {"message", agent::BODY_TOO_LARGE}}));
    EXPECT_NE(std::string(agent::BODY_TOO_LARGE).find(std::to_string(agent::MAX_BODY)), std::string::npos);
    EXPECT_EQ(writes.load(), 0);
}

// One Origin is judged, so there may be only one: a web page's origin after
// (or before) a loopback one is refused on every path before anything is
// read or done, and no write lands.
TEST_F(Server, ASecondOriginIsRefusedInEitherOrder) {
    server->stop();
    std::atomic<int> writes{0};
    providers.apply_changes = [&writes](const json&) {
        ++writes;
        return std::make_pair(true, std::string("Applied."));
    };
    start();
    const std::string add_task =
        R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"add_task","arguments":{"title":"t"}}})";
    const std::string loopback = "Origin: http://localhost:3000";
    const std::string foreign = "Origin: https://evil.example";
    const std::string pin = "Origin: " + std::string(kWebPin);
    const std::string ext = "Origin: " + std::string(agent::EXTENSION_ORIGIN);
    struct Case {
        std::string what;
        std::string method, target;
        std::vector<std::string> lines;
        std::optional<std::string> body;
        int status;
    };
    const std::vector<Case> cases{
        {"loopback, then a web page", "POST", "/mcp", {"Authorization: Bearer " + full, loopback, foreign}, add_task,
         403},
        {"a web page, then loopback", "POST", "/mcp", {"Authorization: Bearer " + full, foreign, loopback}, add_task,
         403},
        {"loopback twice", "POST", "/mcp", {"Authorization: Bearer " + full, loopback, loopback}, add_task, 403},
        {"its pin, then a web page", "POST", "/mcp", {"Authorization: Bearer " + web, pin, "origin: https://x.example"},
         kPing, 403},
        {"the extension, then a web page, on /pair", "POST", "/pair", {ext, foreign}, "{}", 403},
        {"a web page, then the extension, on /pair/status", "POST", "/pair/status", {foreign, ext}, "{}", 403},
        {"a preflight from a pin and a web page", "OPTIONS", "/mcp", {pin, foreign}, {}, 403},
        {"one loopback origin writes", "POST", "/mcp", {"Authorization: Bearer " + full, loopback}, add_task, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines{host()};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const RawReply r = send(raw_request(c.method, c.target, lines, c.body));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 403) {
            EXPECT_EQ(r.json_body(), json({{"error", "bad origin"}}));
            EXPECT_TRUE(cors_of(r).empty());
        }
    }
    EXPECT_EQ(writes.load(), 1) << "only the request with one origin wrote";
    EXPECT_FALSE(desk->pending()) << "no pairing card was raised";
}

// A program holding 200 idle connections, and opening a new one whenever the
// server closes one, does not keep a client that sends its request out.
TEST_F(Server, IdleConnectionsCannotStarveARealClient) {
    constexpr int kHeld = 200;
    IdleFlood flood(port, kHeld);
    EXPECT_EQ(flood.open, kHeld);
    EXPECT_GT(flood.reopened, 0) << "the server took no connection of the flood";
    for (int i = 0; i < 8; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const RawReply r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, kPing));
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(r.status, 200) << "call " << i;
        EXPECT_LT(took, std::chrono::seconds(2)) << "call " << i;
    }
    EXPECT_GE(logs.infos("MCP server refused: replaced an idle connection"), 1);
}

// A program holding 500 connections that each send a whole head and then
// withhold the body, reopening each one the server closes, does not push
// out a client that sends its request as it connects: every call of it is
// answered.  The flood's connections make room only for each other.
TEST_F(Server, AFloodWithholdingItsBodiesCannotPushOutARealClient) {
    constexpr int kHeld = 500;
    constexpr int kCalls = 120;
    const std::string withheld =
        "POST /mcp HTTP/1.1\r\n" + host() + "\r\nAuthorization: Bearer " + full + "\r\nContent-Length: 4000\r\n\r\n";
    IdleFlood flood(port, kHeld, std::chrono::seconds(30), withheld);
    EXPECT_EQ(flood.open, kHeld);
    EXPECT_GT(flood.reopened, 0) << "the server closed no connection of the flood";
    int answered = 0;
    for (int i = 0; i < kCalls; ++i) {
        const RawReply r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, kPing));
        if (r.status == 200 && r.json_body()["result"] == json::object()) ++answered;
        else ADD_FAILURE() << "call " << i << " answered " << r.status;
    }
    EXPECT_EQ(answered, kCalls);
    EXPECT_GE(logs.infos("MCP server refused: replaced a connection slow to send its body"), 1);
}

// A connection that stops sending is closed at its deadline: a half head
// gets a 408, a silent one just the close.
TEST_F(Server, ALingeringConnectionIsClosedAtItsDeadline) {
    for (const std::string& partial : {std::string("POST /mcp HTTP/1.1\r\nHost: local"), std::string()}) {
        SCOPED_TRACE(partial);
        const int fd = raw_connect(port);
        ASSERT_GE(fd, 0);
        if (!partial.empty()) {
            ASSERT_EQ(::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL), ssize_t(partial.size()));
        }
        const auto t0 = std::chrono::steady_clock::now();
        const RawReply r = raw_read(fd);  // returns when the server closes
        const auto took = std::chrono::steady_clock::now() - t0;
        ::close(fd);
        EXPECT_EQ(r.status, partial.empty() ? 0 : 408);
        EXPECT_GE(took, agent::HEAD_DEADLINE - std::chrono::milliseconds(200));
        EXPECT_LT(took, agent::HEAD_DEADLINE + std::chrono::seconds(5));
    }
}

// A client that waits for "100 Continue" before its body gets it, then its answer.
TEST_F(Server, AClientAskingToContinueIsToldTo) {
    const int fd = raw_connect(port);
    ASSERT_GE(fd, 0);
    const std::string head = "POST /mcp HTTP/1.1\r\n" + host() + "\r\nAuthorization: Bearer " + full +
                             "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(kPing.size()) + "\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
    std::string got;
    char buf[256];
    while (got.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_EQ(::send(fd, kPing.data(), kPing.size(), MSG_NOSIGNAL), ssize_t(kPing.size()));
    const RawReply r = raw_read(fd);
    ::close(fd);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json_body()["id"], 1);
}

TEST_F(Server, CorsHeadersComeInTheirOrder) {
    const agent::HeaderList h = server->cors_headers("https://APP.example.com");
    std::vector<std::string> names;
    for (const auto& [k, v] : h) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                                               "Access-Control-Allow-Headers", "Access-Control-Allow-Private-Network",
                                               "Access-Control-Max-Age", "Vary"}));
    EXPECT_EQ(h[0].second, kWebPin) << "the pin as stored";
    EXPECT_TRUE(OrvaneMCP::pair_cors_headers("http://localhost").empty());
    EXPECT_EQ(OrvaneMCP::pair_cors_headers(std::string(" ") + agent::EXTENSION_ORIGIN + " ")[0].second,
              agent::EXTENSION_ORIGIN);
}

TEST_F(Server, TheFirstCallOfABrowserClaimsItsTokenAndNotesItsVersion) {
    const auto call = [&](const std::string& install, const std::string& version) {
        return send(raw_request("POST", "/mcp",
                                {host(), "Authorization: Bearer " + fresh_ext, "X-Orvane-Browser-Id: " + install,
                                 "X-Orvane-Browser: " + std::string(kBrowserWords),
                                 "X-Orvane-Extension-Version: " + version},
                                R"({"jsonrpc":"2.0","id":"s","method":"tools/call","params":{"name":"get_status"}})"));
    };
    RawReply r = call("install-first-0001", "0.8.0");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json_body()["result"]["isError"], false);
    std::optional<agent::LocalClient> c = reg->authenticate("Bearer " + fresh_ext);
    EXPECT_EQ(c->install_id(), "install-first-0001");
    EXPECT_EQ(c->browser(), kBrowserWords);
    EXPECT_EQ(c->extension_version(), "0.8.0");
    EXPECT_GT(c->last_seen, 0);
    clock.advance(5);
    r = call("install-first-0001", "0.9.1");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(reg->authenticate("Bearer " + fresh_ext)->extension_version(), "0.9.1");
    EXPECT_EQ(logs.infos("is running extension 0.9.1"), 1);
    // A second copy of the extension is refused and the first keeps working.
    EXPECT_EQ(call("install-second-0002", "0.9.1").status, 409);
    EXPECT_EQ(logs.infos("refused a call from a second copy of the extension"), 1);
    EXPECT_EQ(call("install-first-0001", "0.9.1").status, 200);
    // An agent sending an install id is never claimed.
    EXPECT_EQ(send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full,
                                                "X-Orvane-Browser-Id: install-agent-0003"},
                               kPing))
                  .status,
              200);
    EXPECT_EQ(reg->authenticate("Bearer " + full)->install_id(), "");
}

TEST_F(Server, PairingThroughTheDoors) {
    const auto post = [&](const std::string& path, const json& body, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> lines{host()};
        lines.insert(lines.end(), extra.begin(), extra.end());
        return send(raw_request("POST", path, lines, body.dump())).json_body();
    };
    const json knock = post("/pair", json::object(),
                            {"Origin: " + std::string(agent::EXTENSION_ORIGIN),
                             "X-Orvane-Browser-Id: install-door-0001", "X-Orvane-Browser: Chrome"});
    ASSERT_EQ(knock["state"], "pending");
    ASSERT_TRUE(desk->allow(knock["request_id"]));
    const json got = post("/pair/status", json{{"request_id", knock["request_id"]}, {"install_id", "install-door-0001"}});
    ASSERT_EQ(got["state"], "allowed");
    const std::string token = remember(got["token"]);
    const RawReply r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + token,
                                                         "X-Orvane-Browser-Id: install-door-0001",
                                                         "X-Orvane-Browser: Chrome"},
                                        R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"));
    EXPECT_EQ(r.json_body()["result"]["tools"].size(), 4u);
    // The application door, once opened: the body's install id and client name.
    EXPECT_EQ(post("/pair/app", json{{"app", "claude"}, {"install_id", "install-app-0009"}}), json({{"state", "off"}}));
    desk->open_app_door();
    const json app = post("/pair/app", json{{"app", " CLAUDE "}, {"install_id", "install-app-0009"}, {"client", "Claude"}});
    ASSERT_EQ(app["state"], "pending");
    EXPECT_EQ(desk->pending()->app, "claude");
    EXPECT_EQ(desk->pending()->browser, "Claude");
    EXPECT_EQ(desk->pending()->install_id, "install-app-0009");
}

TEST_F(Server, ARefusalReadsTheBodyFirstAndNotMore) {
    // The whole body is taken in before the 401, so the client can finish
    // sending it and read the answer.
    const std::string big(1048576, 'x');
    RawReply r = send(raw_request("POST", "/mcp", {host()}, big));
    EXPECT_EQ(r.send_error, 0);
    EXPECT_EQ(r.status, 401);
    // A larger declared body is not waited for: the answer comes at once.
    const auto t0 = std::chrono::steady_clock::now();
    r = send(raw_request("POST", "/mcp", {host(), "Content-Length: 1048577"}));
    EXPECT_EQ(r.status, 401);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

TEST_F(Server, SilentConnectionsDelayARealRequestByAtMostTheReadTimeout) {
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i) {
        const int fd = raw_connect(port);
        ASSERT_GE(fd, 0);
        silent.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = std::chrono::steady_clock::now();
    const RawReply r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, kPing));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.status, 200);
    EXPECT_LE(took, agent::HEAD_DEADLINE + std::chrono::seconds(1));
    for (int fd : silent) ::close(fd);
}

TEST_F(Server, AThrowingToolIsAnsweredAndServingGoesOn) {
    server->stop();
    providers.get_status = []() -> json { throw std::runtime_error("quokka in the status"); };
    start();
    const std::string call = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_status"}})";
    RawReply r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, call));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json_body()["result"]["isError"], true);
    EXPECT_EQ(r.json_body()["result"]["content"][0]["text"], "Tool failed: quokka in the status");
    r = send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, kPing));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(logs.warnings("MCP tool get_status failed: std::runtime_error"), 1);
}

TEST_F(Server, StartStopAndATakenPort) {
    const int first = port;
    EXPECT_EQ(server->port(), first);
    OrvaneMCP second;
    EXPECT_THROW(second.start(first), std::runtime_error);
    EXPECT_FALSE(second.port());
    server->stop();
    server->stop();
    EXPECT_FALSE(server->port());
    EXPECT_EQ(logs.infos("MCP server stopped"), 1);
    // The same port again at once, after connections it closed.
    EXPECT_EQ(server->start(first), first);
    EXPECT_EQ(send(raw_request("POST", "/mcp", {host(), "Authorization: Bearer " + full}, kPing)).status, 200);
    EXPECT_EQ(logs.infos("MCP server listening on 127.0.0.1:" + std::to_string(first)), 2);
}

TEST_F(Server, SingleTokenMode) {
    OrvaneMCP alone("s3cret-token", providers);
    EXPECT_EQ(alone.resolve_client("Bearer s3cret-token")->id, "cl_local");
    EXPECT_EQ(alone.resolve_client("  Bearer s3cret-token ")->id, "cl_local");
    EXPECT_FALSE(alone.resolve_client("Bearer s3cret-tokeN"));
    EXPECT_FALSE(alone.resolve_client("s3cret-token"));
    OrvaneMCP nobody;
    EXPECT_FALSE(nobody.resolve_client("Bearer "));
    EXPECT_EQ(nobody.handle_pair("/pair", json::object(), "", "install-xxxx-0001"), json({{"state", "off"}}));
    // An in-process caller without a client is the full-access local client.
    const json listed = *nobody.handle_message(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}});
    EXPECT_EQ(listed["result"]["tools"].size(), 14u);
}

}  // namespace
}  // namespace orvane::test
