#include "agent/mcp_server.h"

#include <algorithm>

#include "agent/browser_clients.h"
#include "agent/client_registry.h"
#include "agent/mcp_messages.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/secure_random.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ascii_only(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The body, read by one Content-Length only: nothing when the length is bad
// or over the bound (then nothing is read), when the body came in another
// framing, or when it could not be read whole.
std::optional<std::string> read_declared(const HttpRequest& req) {
    const std::optional<std::size_t> n = body_to_read(req);
    if (!n) return std::nullopt;
    if (*n == 0) return std::string();
    if (!req.read_body) return std::nullopt;
    return req.read_body(*n);
}

json error_body(const char* text) { return json{{"error", text}}; }

std::string allow_headers(bool with_authorization) {
    std::string out = with_authorization ? "authorization, content-type" : "content-type";
    for (const char* h : {HEADER_BROWSER, HEADER_INSTALL, HEADER_VERSION}) out += ", " + lower_ascii(h);
    return out;
}

HeaderList six_headers(const std::string& origin, bool with_authorization) {
    return {{"Access-Control-Allow-Origin", origin},
            {"Access-Control-Allow-Methods", "POST, OPTIONS"},
            {"Access-Control-Allow-Headers", allow_headers(with_authorization)},
            {"Access-Control-Allow-Private-Network", "true"},
            {"Access-Control-Max-Age", CORS_MAX_AGE},
            {"Vary", "Origin"}};
}

bool is_pair_route(const std::string& path) {
    return path == PAIR_PATH || path == PAIR_STATUS_PATH || path == PAIR_APP_PATH;
}

}  // namespace

std::string route_of(std::string_view target) {
    std::string out(target.substr(0, target.find('?')));
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out.empty() ? std::string("/") : out;
}

// ------------------------------------------------------------------ life

struct OrvaneMCP::Running {
    std::unique_ptr<HttpFront> front;
    int port = 0;
};

OrvaneMCP::OrvaneMCP(std::string token, Providers providers, std::shared_ptr<LocalClientRegistry> registry,
                     std::shared_ptr<PairingDesk> pairing)
    : token_(std::move(token)), providers_(std::move(providers)), registry_(std::move(registry)),
      pairing_(std::move(pairing)) {
    if (!providers_.registry && registry_) providers_.registry = [r = registry_] { return r; };
}

OrvaneMCP::~OrvaneMCP() { stop(); }

std::optional<int> OrvaneMCP::port() const {
    std::lock_guard lock(mu_);
    if (!running_) return std::nullopt;
    return running_->port;
}

int OrvaneMCP::start(int port) {
    std::lock_guard lock(mu_);
    if (running_) return running_->port;
    auto run = std::make_unique<Running>();
    run->front = std::make_unique<HttpFront>(
        [this](const HttpRequest& request) { return answer_request(*this, request); }, refusals_);
    run->port = run->front->start(port);
    running_ = std::move(run);
    log::infof("MCP server listening on 127.0.0.1:%s", running_->port);
    return running_->port;
}

void OrvaneMCP::stop() {
    std::unique_ptr<Running> run;
    {
        std::lock_guard lock(mu_);
        run = std::move(running_);
    }
    if (!run) return;
    run->front->stop();
    log::info("MCP server stopped");
}

// ------------------------------------------------------------------ who calls

std::optional<LocalClient> OrvaneMCP::resolve_client(std::string_view authorization) const {
    const std::string value = trim(authorization);
    if (registry_) {
        try {
            return registry_->authenticate(value);
        } catch (const std::exception&) {
            log::warningf("MCP auth lookup failed: %s", caught_kind());
            return std::nullopt;
        }
    }
    if (token_.empty()) return std::nullopt;
    if (!constant_time_equal("Bearer " + token_, value)) return std::nullopt;
    return local_token_client();
}

OrvaneMCP::Identity OrvaneMCP::identify(const std::optional<LocalClient>& client, std::string_view browser_header,
                                        std::string_view install_header, std::string_view version_header) const {
    if (!client) return {std::nullopt, "no client"};
    const std::string install = clean_install_id(install_header);
    if (install.empty() || client->clean_kind() != KIND_EXTENSION || !registry_) return {client, {}};
    try {
        const std::string version = clean_version(version_header);
        const std::string browser = clean_browser_name(browser_header);
        const std::string held = client->install_id();
        if (held == install && client->browser() == browser) {
            if (!version.empty() && version != client->extension_version()) {
                std::optional<LocalClient> fresh = registry_->note_browser(client->id, version);
                log::infof("browser client %s is running extension %s", client->id, version);
                return {fresh ? fresh : client, {}};
            }
            return {client, {}};
        }
        if (!held.empty() && held != install) {
            log::infof("browser client %s refused a call from a second copy of the extension", client->id);
            return {std::nullopt, TAKEN_MESSAGE};
        }
        std::optional<LocalClient> claimed = registry_->claim_browser(client->id, install, browser);
        if (!claimed) {
            // Another copy won the race for this unclaimed token.
            std::optional<LocalClient> now = registry_->get(client->id);
            if (now && !now->install_id().empty() && now->install_id() != install) {
                log::infof("browser client %s refused a call from a second copy of the extension", client->id);
                return {std::nullopt, TAKEN_MESSAGE};
            }
            return {client, {}};
        }
        if (!version.empty()) {
            if (std::optional<LocalClient> noted = registry_->note_browser(claimed->id, version)) claimed = noted;
        }
        return {claimed, {}};
    } catch (const std::exception&) {
        log::warningf("browser identity check failed: %s", caught_kind());
        return {client, {}};
    }
}

// ------------------------------------------------------------------ origins

// An empty Host names nothing, so it cannot say the request meant this
// computer; every client here names one (HTTP/1.0 ones included).
bool OrvaneMCP::host_ok(std::string_view host) { return loopback_authority(trim(host)); }

bool OrvaneMCP::origin_ok(std::string_view origin) {
    const std::string o = lower_ascii(trim(origin));
    if (o.empty()) return true;
    std::string rest;
    if (o.rfind("http://", 0) == 0)
        rest = o.substr(7);
    else if (o.rfind("https://", 0) == 0)
        rest = o.substr(8);
    else
        return false;
    return loopback_authority(rest.substr(0, rest.find('/')));
}

bool OrvaneMCP::origin_allowed(std::string_view origin, const LocalClient& client) {
    if (origin_ok(origin)) return true;
    const std::string pin = trim(client.origin);
    if (pin.empty() || pin.find('*') != std::string::npos) return false;
    const std::string sent = lower_ascii(trim(origin));
    const std::string pinned = lower_ascii(pin);
    if (!ascii_only(sent) || !ascii_only(pinned)) return false;
    return constant_time_equal(pinned, sent);
}

bool OrvaneMCP::pair_origin_ok(std::string_view origin) {
    if (trim(origin).empty() || origin_ok(origin)) return true;
    const std::string sent = lower_ascii(trim(origin));
    if (!ascii_only(sent) || sent.find('*') != std::string::npos) return false;
    bool match = false;
    for (const char* pairable : {EXTENSION_ORIGIN})
        match = constant_time_equal(lower_ascii(pairable), sent) || match;
    return match;
}

bool OrvaneMCP::pair_path_origin_ok(std::string_view path, std::string_view origin) {
    if (path == PAIR_APP_PATH) return trim(origin).empty();
    return pair_origin_ok(origin);
}

std::string OrvaneMCP::cors_origin(std::string_view origin) const {
    const std::string sent = trim(origin);
    if (sent.empty() || sent.find('*') != std::string::npos || !ascii_only(sent) || origin_ok(sent)) return {};
    if (!registry_) return {};
    try {
        const std::string wanted = lower_ascii(sent);
        for (const LocalClient& c : registry_->list_clients()) {
            if (!c.enabled) continue;
            const std::string pin = trim(c.origin);
            if (!pin.empty() && lower_ascii(pin) == wanted) return pin;
        }
    } catch (const std::exception&) {
        log_caught("MCP CORS lookup");
    }
    return {};
}

HeaderList OrvaneMCP::cors_headers(std::string_view origin) const {
    const std::string allowed = cors_origin(origin);
    if (allowed.empty()) return {};
    return six_headers(allowed, true);
}

HeaderList OrvaneMCP::pair_cors_headers(std::string_view origin) {
    const std::string sent = trim(origin);
    if (sent.empty() || origin_ok(sent) || !pair_origin_ok(sent)) return {};
    return six_headers(sent, false);
}

// ------------------------------------------------------------------ pairing

json OrvaneMCP::handle_pair(std::string_view path, const json& raw_body, std::string_view browser_header,
                            std::string_view install_header) const {
    if (!pairing_) return json{{"state", "off"}};
    try {
        const json body = raw_body.is_object() ? raw_body : json::object();
        std::string install = clean_install_id(install_header);
        if (install.empty()) install = clean_install_id(text_arg(body, "install_id"));
        std::string browser = clean_browser_name(browser_header);
        if (browser.empty()) browser = clean_browser_name(text_arg(body, "browser"));
        if (path == PAIR_STATUS_PATH) return pairing_->poll(text_arg(body, "request_id"), install);
        if (path == PAIR_APP_PATH) {
            const std::string app = lower_ascii(trim(text_arg(body, "app")));
            if (app.empty()) return json{{"state", "off"}};
            std::string app_install = clean_install_id(text_arg(body, "install_id"));
            if (app_install.empty()) app_install = clean_install_id(install_header);
            return pairing_->request(app_install, clean_browser_name(text_arg(body, "client")), app);
        }
        return pairing_->request(install, browser);
    } catch (const std::exception&) {
        log::warningf("pairing call failed: %s", caught_kind());
        return json{{"state", "off"}};
    }
}

// ------------------------------------------------------------------ messages

std::optional<json> OrvaneMCP::handle_message(const json& message, const std::optional<LocalClient>& client) const {
    return agent::handle_message(providers_, message, client ? *client : local_token_client());
}

// ------------------------------------------------------------------ HTTP

HeaderList OrvaneMCP::reply_headers(const std::string& path, std::string_view origin) const {
    HeaderList h = cors_headers(origin);
    if (h.empty() && (path == PAIR_PATH || path == PAIR_STATUS_PATH)) h = pair_cors_headers(origin);
    return h;
}

HttpReply OrvaneMCP::refuse(const HttpRequest& req, int status, const char* error, HeaderList headers) const {
    // A client still sending its body is not cut off before it has sent it
    // (up to the bound; a larger body is not read).
    const std::optional<std::size_t> n = body_to_read(req);
    if (n && *n > 0 && req.read_body) (void)req.read_body(*n);
    if (status >= 400) refusals_.note(error ? error : "method not served");
    HttpReply reply;
    reply.status = status;
    if (error) reply.body = error_body(error);
    reply.headers = std::move(headers);
    return reply;
}

HttpReply OrvaneMCP::serve(const HttpRequest& req) const {
    // Exactly one Host: none, or a second one, could hide the name a page
    // rebound to 127.0.0.1 behind a loopback one.
    if (req.header_count("Host") != 1 || !host_ok(req.header("Host"))) return refuse(req, 403, "bad host", {});
    if (req.header_count("Content-Length") > 1) return refuse(req, 400, "conflicting lengths", {});
    // One Origin at most, for the same reason: a web page's own origin after
    // a loopback one would otherwise pass as the loopback one.
    if (req.header_count("Origin") > 1) return refuse(req, 403, "bad origin", {});
    const std::string path = route_of(req.target);
    const std::string origin = req.header("Origin");
    if (req.method == "POST") return serve_post(req, path);
    if (req.method == "GET") return refuse(req, 405, "POST JSON-RPC to /mcp", reply_headers(path, origin));
    if (req.method == "OPTIONS") return refuse(req, 204, nullptr, reply_headers(path, origin));
    return refuse(req, 501, nullptr, {});
}

HttpReply OrvaneMCP::serve_post(const HttpRequest& req, const std::string& path) const {
    const std::string origin = req.header("Origin");
    HeaderList headers = reply_headers(path, origin);
    if (is_pair_route(path)) {
        if (!pair_path_origin_ok(path, origin)) return refuse(req, 403, "bad origin", std::move(headers));
        json body = json::object();
        if (req.has_header("Content-Length")) {
            const std::optional<std::string> text = read_declared(req);
            body = text ? (text->empty() ? json::object() : parse_checked(*text)) : json();
        }
        if (!body.is_object())
            return HttpReply{400, error_body("expected a JSON object"), std::move(headers)};
        return HttpReply{200,
                         handle_pair(path, body, req.header(HEADER_BROWSER), req.header(HEADER_INSTALL)),
                         std::move(headers)};
    }
    if (path != "/mcp" && path != "/") return refuse(req, 404, "unknown path", std::move(headers));
    std::optional<LocalClient> client = resolve_client(req.header("Authorization"));
    if (!client) return refuse(req, 401, "missing/invalid token", std::move(headers));
    if (!origin_allowed(origin, *client)) return refuse(req, 403, "bad origin", std::move(headers));
    Identity who = identify(client, req.header(HEADER_BROWSER), req.header(HEADER_INSTALL), req.header(HEADER_VERSION));
    if (!who.client) return refuse(req, 409, TAKEN_MESSAGE, std::move(headers));
    if (body_over_bound(req)) {
        refusals_.note("body over the bound");
        return HttpReply{413, rpc_err(nullptr, RPC_INVALID_REQUEST, BODY_TOO_LARGE), std::move(headers)};
    }
    const std::optional<std::string> text = read_declared(req);
    json message = text && !text->empty() ? parse_checked(*text) : json(json::value_t::discarded);
    if (message.is_discarded())
        return HttpReply{400, rpc_err(nullptr, RPC_PARSE_ERROR, "Parse error"), std::move(headers)};
    if (message.is_array())
        return HttpReply{400, rpc_err(nullptr, RPC_INVALID_REQUEST, "Batching unsupported"), std::move(headers)};
    touch_client(providers_, *who.client);
    std::optional<json> answer = handle_message(message, who.client);
    if (!answer) return HttpReply{202, std::nullopt, std::move(headers)};
    return HttpReply{200, std::move(*answer), std::move(headers)};
}

}  // namespace orvane::agent
