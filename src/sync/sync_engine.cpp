#include "sync/sync_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/auth_client.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/prose.h"
#include "core/text.h"
#include "oslayer/sockets.h"
#include "sync/clock.h"

namespace orvane::sync {

namespace {

// Form encoding of a query value: unreserved characters as they are,
// blanks as "+", everything else as %XX.
std::string form_encode(std::string_view v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : v) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string comma_joined(const std::vector<std::string>& kinds) {
    std::string out;
    for (const auto& k : kinds) {
        if (!out.empty()) out += ',';
        out += k;
    }
    return out;
}

bool read_seconds(std::string text, double& out) {
    text = trim(text);
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// A number as a decimal the way the service reads a cursor: "0.0",
// "1765000000.25", never an exponent.
std::string decimal(double d) {
    if (!std::isfinite(d)) d = 0.0;
    char buf[64];
    for (int k = 1; k <= 17; ++k) {
        std::snprintf(buf, sizeof buf, "%.*f", k, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string s(buf);
    // Trailing zeros go, one digit after the point stays.
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

std::string whole_seconds(double s) { return std::to_string(static_cast<long long>(s)); }

}  // namespace

SyncRateLimited::SyncRateLimited(double retry_after)
    : SyncError("rate limited, retry after " + whole_seconds(retry_after > 0 ? retry_after : 60.0) + "s"),
      retry_after_(retry_after > 0 ? retry_after : 60.0) {}

// ------------------------------------------------------------------ abort handle

void AbortHandle::attach(std::intptr_t socket) {
    std::lock_guard lock(mu_);
    socket_ = socket;
    // Shut down under the lock: the owner cannot close the socket (and the
    // system hand its number to someone else) in between.
    if (aborted_) os::shutdown_both(socket);
}

void AbortHandle::detach(std::intptr_t socket) {
    std::lock_guard lock(mu_);
    if (socket_ == socket) socket_ = -1;
}

void AbortHandle::abort() {
    std::lock_guard lock(mu_);
    aborted_ = true;
    if (socket_ != -1) os::shutdown_both(socket_);
}

void AbortHandle::reset() {
    std::lock_guard lock(mu_);
    aborted_ = false;
    socket_ = -1;
}

// ------------------------------------------------------------------ helpers

WaitPlan wait_plan(double timeout) {
    const double hold = std::clamp(std::isfinite(timeout) ? timeout : WAIT_MAX_TIMEOUT_S, 1.0, WAIT_MAX_TIMEOUT_S);
    return WaitPlan{static_cast<long long>(hold), hold + WAIT_SOCKET_SLACK_S};
}

double rate_limit_wait(const std::string& retry_after_header, const std::string& body) {
    double v = 0;
    if (read_seconds(retry_after_header, v)) return std::max(v, 1.0);
    const json b = parse_or_discarded(body);
    if (b.is_object()) {
        const json& r = b.value("retry_after_seconds", json());
        if (r.is_number()) {
            const double s = r.get<double>();
            if (std::isfinite(s) && s != 0) return std::max(s, 1.0);
        }
    }
    return 60.0;
}

// ------------------------------------------------------------------ transport

WorkerTransport::WorkerTransport(std::string base_url, std::string token)
    : base_(auth::without_trailing_slashes(std::move(base_url))), token_(trim(token)) {}

std::shared_ptr<WorkerTransport> WorkerTransport::for_config(const ConfigManager& config, const std::string& token) {
    return std::make_shared<WorkerTransport>(auth::backend_base_url(config), token);
}

json WorkerTransport::request(const char* method, const std::string& path_and_query, const json* body,
                              double socket_s, const std::shared_ptr<AbortHandle>& abort) const {
    if (base_.empty() || token_.empty()) throw SyncUnavailable("no backend url / auth token", 0);
    const std::string url = base_ + path_and_query;
    // The session token never crosses the network in clear.
    if (!auth::token_may_go_to(url)) throw SyncUnavailable("the backend address is not https", 0);

    http::Options options;
    options.max_retries = 0;
    options.follow_redirects = false;
    const int socket_ms = static_cast<int>(std::ceil(socket_s * 1000));
    options.connect_timeout_ms = std::min(socket_ms, static_cast<int>(TIMEOUT_S * 1000));
    options.total_timeout_ms = socket_ms;
    http::HttpClient client(options);

    http::Request req;
    req.method = method;
    req.url = url;
    req.headers = {{"Authorization", "Bearer " + token_},
                   {"Content-Type", "application/json"},
                   {"User-Agent", HTTP_USER_AGENT}};
    if (body) req.body = body->dump(-1, ' ', false, json::error_handler_t::replace);
    if (abort) {
        AbortHandle* h = abort.get();
        req.on_socket = [h](std::intptr_t s) {
            h->attach(s);
            return true;
        };
        req.on_socket_closed = [h](std::intptr_t s) { h->detach(s); };
        req.keep_going = [h] { return !h->aborted(); };
    }
    const http::Response r = client.send(req);
    if (abort && abort->aborted()) throw SyncError("aborted");
    if (r.failure == http::Failure::Connect) throw SyncUnavailable("offline: " + r.error, 0);
    if (r.failure != http::Failure::None) throw SyncError(r.timed_out ? "timed out: " + r.error : r.error);

    const int status = r.status;
    if (status >= 200 && status < 300) {
        if (r.body.empty()) return json::object();
        json parsed = parse_or_discarded(r.body);
        if (parsed.is_discarded()) throw SyncError("the answer is not JSON");
        return parsed;
    }
    const std::string code = "http " + std::to_string(status);
    switch (status) {
    case 401:
        throw SyncAuthExpired(code);
    case 413:
        throw SyncTooLarge(code);
    case 429:
        throw SyncRateLimited(rate_limit_wait(r.header("retry-after"), r.body));
    case 402:
    case 403:
    case 404:
    case 503:
        throw SyncUnavailable(code, status);
    default:
        throw SyncError(code);
    }
}

json WorkerTransport::observed(const char* path, const std::string& query, double socket_s,
                               const std::shared_ptr<AbortHandle>& abort) const {
    const double sent = orvane::now();
    json answer = request("GET", std::string(path) + "?" + query, nullptr, socket_s, abort);
    // Never fails the call: a missing or odd `now` is simply no sample.
    if (answer.is_object()) {
        try {
            server_clock::observe(answer.value("now", json()), sent, orvane::now());
        } catch (...) {
        }
    }
    return answer;
}

json WorkerTransport::pull(double since, const std::vector<std::string>& kinds) {
    std::string query = "since=" + form_encode(decimal(since));
    if (!kinds.empty()) query += "&kinds=" + form_encode(comma_joined(kinds));
    return observed(PULL_PATH, query, TIMEOUT_S, abort_);
}

json WorkerTransport::push(const std::vector<json>& records) {
    const json body = {{"records", records}};
    return request("POST", PUSH_PATH, &body, TIMEOUT_S, abort_);
}

json WorkerTransport::purge() { return request("POST", PURGE_PATH, nullptr, TIMEOUT_S, abort_); }

json WorkerTransport::wait(double since, const std::vector<std::string>& kinds, double timeout,
                           const std::shared_ptr<AbortHandle>& abort) {
    const WaitPlan plan = wait_plan(timeout);
    std::string query = "since=" + form_encode(decimal(since)) + "&timeout=" + std::to_string(plan.hold_s);
    if (!kinds.empty()) query += "&kinds=" + form_encode(comma_joined(kinds));
    return observed(WAIT_PATH, query, plan.socket_s, abort ? abort : abort_);
}

json WorkerTransport::schedule_push(const std::string& key, double fire_at, const std::string& title,
                                    const std::string& body, const std::string& url) {
    const json b = {{"key", key},
                    {"fire_at", std::isfinite(fire_at) ? fire_at : 0.0},
                    {"title", cut_chars(title, PUSH_TEXT_MAX)},
                    {"body", cut_chars(body, PUSH_TEXT_MAX)},
                    {"url", url}};
    return request("POST", PUSH_SCHEDULE_PATH, &b, TIMEOUT_S, nullptr);
}

json WorkerTransport::cancel_push(const std::string& key) {
    const json b = {{"key", key}};
    return request("POST", PUSH_CANCEL_PATH, &b, TIMEOUT_S, nullptr);
}

json WorkerTransport::send_push(const std::string& key, const std::string& title, const std::string& body,
                                const std::string& url) {
    const json b = {{"key", key},
                    {"title", cut_chars(title, PUSH_TEXT_MAX)},
                    {"body", cut_chars(body, PUSH_TEXT_MAX)},
                    {"url", url}};
    return request("POST", PUSH_SEND_PATH, &b, TIMEOUT_S, nullptr);
}

}  // namespace orvane::sync
