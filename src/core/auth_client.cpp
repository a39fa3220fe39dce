#include "core/auth_client.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <atomic>

#include "core/config_manager.h"
#include "core/http_client.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::auth {

namespace {

std::atomic<int> g_timeout_ms{TIMEOUT_MS};

// The first `n` characters (code points) of a UTF-8 text.
std::string first_chars(const std::string& text, int n) {
    const QList<uint> points = QString::fromStdString(text).toUcs4();
    if (points.size() <= n) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n).toStdString();
}

AuthResult failure(std::string code, std::string message, int status = 0) {
    AuthResult r;
    r.error_code = std::move(code);
    r.error_message = std::move(message);
    r.http_status = status;
    return r;
}

std::string text_member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

AuthResult read_answer(const http::Response& r) {
    if (r.failure == http::Failure::Connect)
        return failure("network", "Couldn't reach the Orvane server: " + r.error);
    if (r.failure != http::Failure::None)
        return failure("unexpected", "Unexpected error: " + (r.error.empty() ? std::string("no answer") : r.error));
    const std::string body = trim(r.body);
    if (r.status >= 200 && r.status < 300) {
        const json data = body.empty() ? json::object() : parse_or_discarded(body);
        if (data.is_discarded()) return failure("unexpected", "Unexpected error: the answer is not JSON");
        AuthResult ok;
        ok.ok = true;
        ok.data = data;
        ok.http_status = r.status;
        return ok;
    }
    std::string code = "http_" + std::to_string(r.status);
    std::string message = reason_phrase(r.status);
    const json data = body.empty() ? json() : parse_or_discarded(body);
    if (data.is_object()) {
        if (auto err = data.find("error"); err != data.end() && err->is_object()) {
            if (const std::string c = text_member(*err, "code"); !c.empty()) code = c;
            if (const std::string m = text_member(*err, "message"); !m.empty()) message = m;
        }
    }
    return failure(code, message, r.status);
}

struct Call {
    const char* method = "POST";
    std::string path;                 // with its query, if any
    json body = json::object();       // POST only
    std::string token;                // x-session-token when not empty
    std::string os;                   // x-orvane-os when not empty
};

AuthResult send(const std::string& base_url, const Call& call, const KeepGoing& keep_going) {
    try {
        const std::string url = without_trailing_slashes(base_url) + call.path;
        // Neither a password nor a session token may travel in clear.
        if (!token_may_go_to(url))
            return failure(INSECURE_BACKEND, "The Orvane server's address must start with https://.");
        http::Request req;
        req.method = call.method;
        req.url = url;
        req.headers = {{"User-Agent", USER_AGENT}};
        if (req.method == "POST") {
            req.headers.emplace_back("content-type", "application/json");
            req.body = call.body.dump();
        }
        const std::string token = trim(call.token);
        if (!token.empty()) req.headers.emplace_back(SESSION_HEADER, token);
        if (!call.os.empty()) req.headers.emplace_back(OS_HEADER, call.os);
        req.keep_going = keep_going;
        http::Options o;
        o.connect_timeout_ms = timeout_ms();
        o.total_timeout_ms = timeout_ms();
        o.max_retries = 0;
        o.follow_redirects = false;  // the password and the token never follow a redirect
        return read_answer(http::HttpClient(o).send(req));
    } catch (const std::exception& e) {
        return failure("unexpected", std::string("Unexpected error: ") + e.what());
    }
}

json email_body(const std::string& email) { return json{{"email", trim(email)}}; }

}  // namespace

std::string without_trailing_slashes(std::string s) {
    s = trim(s);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::string backend_base_url(const ConfigManager& config) {
    try {
        if (std::string own = without_trailing_slashes(settings::zuveve_backend_url.get(config));
            !own.empty() && backend_override_ok(own))
            return own;
        // The hosted address as the AI engine reads it, so every client
        // of the program talks to one backend.
        if (std::string hosted = without_trailing_slashes(settings::hosted_backend_url.get(config)); !hosted.empty())
            return hosted;
    } catch (...) {
    }
    return without_trailing_slashes(settings::hosted_backend_url.default_value());
}

int timeout_ms() { return g_timeout_ms.load(); }
void set_timeout_ms(int ms) { g_timeout_ms.store(ms > 0 ? ms : TIMEOUT_MS); }

bool is_loopback_host(const std::string& host_in) {
    std::string host = to_lower_ascii(host_in);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as four decimal parts.
    int parts = 0;
    std::size_t i = 0;
    std::string first;
    while (i <= host.size()) {
        const std::size_t dot = std::min(host.find('.', i), host.size());
        const std::string part = host.substr(i, dot - i);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) || std::stoi(part) > 255)
            return false;
        if (parts == 0) first = part;
        ++parts;
        i = dot + 1;
    }
    return parts == 4 && first == "127";
}

bool token_may_go_to(const std::string& url_text) {
    const QUrl url(QString::fromStdString(trim(url_text)), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && is_loopback_host(url.host().toStdString());
}

bool backend_override_ok(const std::string& url_text) {
    const QUrl url(QString::fromStdString(trim(url_text)), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

std::string reason_phrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 422: return "Unprocessable Entity";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        default: return "HTTP " + std::to_string(status);
    }
}

AuthResult signup(const std::string& base_url, const std::string& email, const std::string& password,
                  const std::string& os, const KeepGoing& keep_going) {
    Call c{"POST", "/v1/auth/signup", email_body(email), {}, os};
    if (!password.empty()) c.body["password"] = password;
    return send(base_url, c, keep_going);
}

AuthResult signin(const std::string& base_url, const std::string& email, const std::string& password,
                  const std::string& os, const KeepGoing& keep_going) {
    Call c{"POST", "/v1/auth/signin", email_body(email), {}, os};
    c.body["password"] = password;
    return send(base_url, c, keep_going);
}

AuthResult signout(const std::string& base_url, const std::string& token, const KeepGoing& keep_going) {
    return send(base_url, {"POST", "/v1/auth/signout", json::object(), token, {}}, keep_going);
}

AuthResult get_me(const std::string& base_url, const std::string& token, const std::string& os,
                  const KeepGoing& keep_going) {
    return send(base_url, {"GET", "/v1/auth/me", json::object(), token, os}, keep_going);
}

AuthResult request_magic_link(const std::string& base_url, const std::string& email, const KeepGoing& keep_going) {
    return send(base_url, {"POST", "/v1/auth/magic-request", email_body(email), {}, {}}, keep_going);
}

AuthResult consume_magic_link(const std::string& base_url, const std::string& link_token, const std::string& os,
                              const KeepGoing& keep_going) {
    const std::string query = QUrl::toPercentEncoding(QString::fromStdString(link_token)).toStdString();
    return send(base_url, {"GET", "/v1/auth/magic-consume?token=" + query, json::object(), {}, os}, keep_going);
}

AuthResult request_password_reset(const std::string& base_url, const std::string& email,
                                  const KeepGoing& keep_going) {
    return send(base_url, {"POST", "/v1/auth/reset/request", email_body(email), {}, {}}, keep_going);
}

AuthResult confirm_password_reset(const std::string& base_url, const std::string& reset_token,
                                  const std::string& new_password, const KeepGoing& keep_going) {
    return send(base_url,
                {"POST", "/v1/auth/reset/confirm", json{{"token", reset_token}, {"new_password", new_password}}, {}, {}},
                keep_going);
}

AuthResult request_email_verification(const std::string& base_url, const std::string& email,
                                      const KeepGoing& keep_going) {
    return send(base_url, {"POST", "/v1/auth/verify-email/request", email_body(email), {}, {}}, keep_going);
}

AuthResult export_account(const std::string& base_url, const std::string& token, const KeepGoing& keep_going) {
    return send(base_url, {"GET", "/v1/auth/export", json::object(), token, {}}, keep_going);
}

AuthResult heard_from(const std::string& base_url, const std::string& token, const std::string& source,
                      const std::string& detail_in, const KeepGoing& keep_going) {
    json body = json::object();
    body["source"] = trim(source);
    const std::string detail = first_chars(trim(detail_in), HEARD_FROM_DETAIL_MAX);
    if (!detail.empty()) body["detail"] = detail;
    return send(base_url, {"POST", "/v1/auth/heard-from", body, token, {}}, keep_going);
}

AuthResult delete_account(const std::string& base_url, const std::string& token, const KeepGoing& keep_going) {
    return send(base_url, {"POST", "/v1/auth/account/delete", json{{"confirm", true}}, token, {}}, keep_going);
}

}  // namespace orvane::auth
