// The agent-access server: the program's only listening socket for other
// software on this computer, on 127.0.0.1 alone.  The person's own agents,
// the browser extension and the bridge Claude Desktop starts send one
// JSON-RPC message per HTTP request and get plain JSON back.
//
// What protects the person:
// - only the loopback interface is bound, and a Host header that is not
//   exactly one loopback name or address (with or without a port) is refused
//   first, as are a missing, empty or second Host header (a web page that
//   rebinds its own host name to 127.0.0.1 gets nothing);
// - every /mcp request needs a bearer token naming one enabled client; the
//   Origin header is then judged against that client (none passes, loopback
//   passes, anything else must equal the client's pin; no wildcard ever; a
//   second Origin header is refused on every path);
// - three tokenless doors, /pair, /pair/status and /pair/app, can only leave
//   a request on the pairing desk and collect the person's answer;
// - CORS headers go only to an enabled client's pinned origin (and on two
//   pairing doors to the extension's own origin): they let a browser read an
//   answer, the token is still the gate.
//
// One request per connection, read with deadlines by one thread that never
// waits on a single client, answered by a bounded pool of request threads
// (http_front.h; the bounds in server_limits.h); at most 1 MiB of body is
// read.  Refusals are logged by cause, once a minute at most; nothing of a
// body, a token, an install id or a browser's text reaches the log.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/http_front.h"
#include "agent/http_wire.h"
#include "agent/local_client.h"
#include "agent/server_limits.h"
#include "agent/tools.h"
#include "core/json.h"

namespace orvane::agent {

class LocalClientRegistry;
class PairingDesk;

inline constexpr int MCP_DEFAULT_PORT = 8377;
inline constexpr const char* HEADER_BROWSER = "X-Orvane-Browser";
inline constexpr const char* HEADER_INSTALL = "X-Orvane-Browser-Id";
inline constexpr const char* HEADER_VERSION = "X-Orvane-Extension-Version";
inline constexpr const char* PAIR_PATH = "/pair";
inline constexpr const char* PAIR_STATUS_PATH = "/pair/status";
inline constexpr const char* PAIR_APP_PATH = "/pair/app";
inline constexpr const char* CORS_MAX_AGE = "600";
// The JSON-RPC error of a body over MAX_BODY (HTTP 413), naming the bound.
inline constexpr const char* BODY_TOO_LARGE = "Request body too large: the limit is 1048576 bytes";
static_assert(MAX_BODY == 1048576, "BODY_TOO_LARGE names the bound");
inline constexpr const char* TAKEN_MESSAGE =
    "That connection already belongs to another browser. Press Connect this browser in the extension and say yes "
    "in Orvane, and this browser gets one of its own. By hand instead: Orvane, Settings, Agent access, Connect a "
    "browser.";

class OrvaneMCP {
public:
    // `token` is used only without a registry (single-token mode).
    explicit OrvaneMCP(std::string token = {}, Providers providers = {},
                       std::shared_ptr<LocalClientRegistry> registry = nullptr,
                       std::shared_ptr<PairingDesk> pairing = nullptr);
    ~OrvaneMCP();
    OrvaneMCP(const OrvaneMCP&) = delete;
    OrvaneMCP& operator=(const OrvaneMCP&) = delete;

    // Binds 127.0.0.1 on `port` (0: a free port) and serves on the thread
    // "orvane-mcp"; the bound port.  Throws std::runtime_error when the port
    // cannot be bound.
    int start(int port = MCP_DEFAULT_PORT);
    // Closes the socket and waits for the accept loop; a second call does nothing.
    void stop();
    std::optional<int> port() const;

    std::optional<LocalClient> resolve_client(std::string_view authorization) const;
    struct Identity {
        std::optional<LocalClient> client;
        std::string reason;  // empty when the call may go on
    };
    Identity identify(const std::optional<LocalClient>& client, std::string_view browser, std::string_view install_id,
                      std::string_view version) const;

    static bool host_ok(std::string_view host);
    static bool origin_ok(std::string_view origin);
    static bool origin_allowed(std::string_view origin, const LocalClient& client);
    static bool pair_origin_ok(std::string_view origin);
    static bool pair_path_origin_ok(std::string_view path, std::string_view origin);
    std::string cors_origin(std::string_view origin) const;
    HeaderList cors_headers(std::string_view origin) const;
    static HeaderList pair_cors_headers(std::string_view origin);

    json handle_pair(std::string_view path, const json& body, std::string_view browser_header,
                     std::string_view install_header) const;
    // Without a client the single-token client stands in.
    std::optional<json> handle_message(const json& message, const std::optional<LocalClient>& client = std::nullopt) const;

    // Everything the server answers, for one request.  The plain entry of
    // the whole request path: http_wire.h's answer_bytes() parses raw bytes
    // into a request and formats this reply.
    HttpReply serve(const HttpRequest& request) const;

private:
    HttpReply serve_post(const HttpRequest& request, const std::string& path) const;
    HttpReply refuse(const HttpRequest& request, int status, const char* error, HeaderList headers) const;
    HeaderList reply_headers(const std::string& path, std::string_view origin) const;

    std::string token_;
    Providers providers_;
    std::shared_ptr<LocalClientRegistry> registry_;
    std::shared_ptr<PairingDesk> pairing_;

    mutable RefusalLog refusals_;
    struct Running;
    mutable std::mutex mu_;
    std::unique_ptr<Running> running_;
};

// "/mcp/" -> "/mcp", "//" -> "/", "/mcp?x=1" -> "/mcp": the target without
// its query and its trailing slashes.
std::string route_of(std::string_view target);

}  // namespace orvane::agent
