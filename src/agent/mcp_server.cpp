#include "agent/mcp_server.h"

#include <httplib.h>

#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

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
#include "oslayer/sockets.h"

namespace orvane::agent {

namespace {

constexpr std::array<std::string_view, 3> kLocalHosts{"127.0.0.1", "localhost", "[::1]"};

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ascii_only(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool local_host(std::string_view host) {
    return std::find(kLocalHosts.begin(), kLocalHosts.end(), host) != kLocalHosts.end();
}

// "[::1]:8377" -> "[::1]", "localhost:1" -> "localhost".
std::string host_without_port(std::string host) {
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return close == std::string::npos ? host : host.substr(0, close + 1);
    }
    const auto colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// A whole decimal number within the body bound; nothing for anything else.
std::optional<std::size_t> declared_length(const HttpRequest& req) {
    if (!req.has_header("Content-Length")) return std::size_t{0};
    const std::string v = trim(req.header("Content-Length"));
    if (v.empty() || v.size() > 10 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long long n = std::stoull(v);
    if (n > MAX_BODY) return std::nullopt;
    return static_cast<std::size_t>(n);
}

// The body, read by Content-Length only: nothing when the length is bad or
// over the bound (then nothing is read), when the body came in another
// framing, or when it could not be read whole.
std::optional<std::string> read_declared(const HttpRequest& req) {
    if (req.has_header("Transfer-Encoding")) return std::nullopt;
    const std::optional<std::size_t> n = declared_length(req);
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
    std::string out(target);
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out.empty() ? std::string("/") : out;
}

std::string HttpRequest::header(std::string_view name) const {
    const std::string wanted = lower_ascii(name);
    for (const auto& [k, v] : headers)
        if (lower_ascii(k) == wanted) return v;
    return {};
}

bool HttpRequest::has_header(std::string_view name) const {
    const std::string wanted = lower_ascii(name);
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return lower_ascii(h.first) == wanted; });
}

// ------------------------------------------------------------------ life

struct OrvaneMCP::Running {
    httplib::Server server;
    std::unique_ptr<QThread> thread;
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
    httplib::Server& srv = run->server;
    srv.new_task_queue = [] { return new httplib::ThreadPool(REQUEST_THREADS); };
    srv.set_keep_alive_max_count(1);
    srv.set_read_timeout(READ_TIMEOUT_SECONDS, 0);
    srv.set_write_timeout(READ_TIMEOUT_SECONDS, 0);
    srv.set_tcp_nodelay(true);
    srv.set_socket_options([](socket_t s) { os::exclusive_listen_options(static_cast<std::intptr_t>(s)); });

    const auto to_request = [](const httplib::Request& req) {
        HttpRequest r;
        r.method = req.method;
        r.target = req.target;
        for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        return r;
    };
    const auto write = [](const HttpReply& reply, httplib::Response& res) {
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (reply.body) res.set_content(dump(*reply.body, -1, true), "application/json");
    };
    // A failure while serving ends that request: its type is logged, never
    // its message (which may quote the body), and the server serves on.
    const auto failed = [](httplib::Response& res) {
        log::warningf("MCP request failed: %s", caught_kind());
        res = httplib::Response();
        res.status = 500;
    };
    srv.set_exception_handler([failed](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        failed(res);
    });
    // Every method but POST is answered before anything of a body is read.
    srv.set_pre_routing_handler([this, to_request, write, failed](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        try {
            write(serve(to_request(req)), res);
        } catch (...) {
            failed(res);
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    srv.Post(".*", [this, to_request, write, failed](const httplib::Request& req, httplib::Response& res,
                                                    const httplib::ContentReader& reader) {
        try {
            HttpRequest r = to_request(req);
            bool used = false;
            r.read_body = [&reader, &used](std::size_t n) -> std::optional<std::string> {
                if (used) return std::nullopt;
                used = true;
                std::string buf;
                buf.reserve(n);
                const bool ok = reader([&](const char* data, std::size_t len) {
                    buf.append(data, len);
                    return buf.size() <= n;
                });
                if (!ok || buf.size() != n) return std::nullopt;
                return buf;
            };
            write(serve(r), res);
        } catch (...) {
            failed(res);
        }
    });

    int bound = 0;
    if (port == 0) {
        bound = srv.bind_to_any_port("127.0.0.1");
    } else if (srv.bind_to_port("127.0.0.1", port)) {
        bound = port;
    } else {
        bound = -1;
    }
    if (bound <= 0)
        throw std::runtime_error("127.0.0.1:" + std::to_string(port) + " could not be bound (in use or not allowed)");
    run->port = bound;
    run->thread.reset(QThread::create([s = &run->server] { s->listen_after_bind(); }));
    run->thread->setObjectName(QStringLiteral("orvane-mcp"));
    run->thread->start();
    // stop() only reaches a server whose accept loop is running.
    for (int i = 0; i < 400 && !srv.is_running() && run->thread->isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running_ = std::move(run);
    log::infof("MCP server listening on 127.0.0.1:%s", bound);
    return bound;
}

void OrvaneMCP::stop() {
    std::unique_ptr<Running> run;
    {
        std::lock_guard lock(mu_);
        run = std::move(running_);
    }
    if (!run) return;
    try {
        run->server.stop();
    } catch (const std::exception&) {
        log_caught("MCP server stop");
    }
    run->thread->wait();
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

bool OrvaneMCP::host_ok(std::string_view host) {
    const std::string h = lower_ascii(trim(host));
    if (h.empty()) return true;
    return local_host(host_without_port(h));
}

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
    return local_host(host_without_port(rest.substr(0, rest.find('/'))));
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
    if (!req.has_header("Transfer-Encoding")) {
        const std::optional<std::size_t> n = declared_length(req);
        if (n && *n > 0 && req.read_body) (void)req.read_body(*n);
    }
    HttpReply reply;
    reply.status = status;
    if (error) reply.body = error_body(error);
    reply.headers = std::move(headers);
    return reply;
}

HttpReply OrvaneMCP::serve(const HttpRequest& req) const {
    if (!host_ok(req.header("Host"))) return refuse(req, 403, "bad host", {});
    const std::string path = route_of(req.target);
    const std::string origin = req.header("Origin");
    if (req.method == "POST") return serve_post(req, path);
    if (req.method == "GET") return refuse(req, 405, "POST JSON-RPC to /mcp", reply_headers(path, origin));
    if (req.method == "OPTIONS") return refuse(req, 204, nullptr, reply_headers(path, origin));
    return HttpReply{501, std::nullopt, {}};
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
