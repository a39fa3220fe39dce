#include "core/auth_client.h"

#include <QString>
#include <QUrl>
#include <algorithm>

#include "core/http_client.h"
#include "core/text.h"

namespace orvane::auth {

namespace {

std::string without_trailing_slashes(std::string s) {
    s = trim(s);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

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
    std::string message = "HTTP " + std::to_string(r.status);
    const json data = parse_or_discarded(body);
    if (data.is_object()) {
        if (auto err = data.find("error"); err != data.end() && err->is_object()) {
            if (auto c = err->find("code"); c != err->end() && c->is_string() && !c->get<std::string>().empty())
                code = c->get<std::string>();
            if (auto m = err->find("message"); m != err->end() && m->is_string() && !m->get<std::string>().empty())
                message = m->get<std::string>();
        }
    }
    return failure(code, message, r.status);
}

}  // namespace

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

AuthResult heard_from(const std::string& base_url, const std::string& token, const std::string& source,
                      const std::string& detail_in, const std::function<bool()>& keep_going) {
    try {
        const std::string url = without_trailing_slashes(base_url) + "/v1/auth/heard-from";
        const std::string tok = trim(token);
        if (!tok.empty() && !token_may_go_to(url))
            return failure("insecure_backend", "The session is sent only to an https address.");
        json body = json::object();
        body["source"] = trim(source);
        const std::string detail = first_chars(trim(detail_in), HEARD_FROM_DETAIL_MAX);
        if (!detail.empty()) body["detail"] = detail;
        http::Request req;
        req.method = "POST";
        req.url = url;
        req.headers = {{"User-Agent", USER_AGENT}, {"content-type", "application/json"}};
        if (!tok.empty()) req.headers.emplace_back("x-session-token", tok);
        req.body = body.dump();
        req.keep_going = keep_going;
        http::Options o;
        o.connect_timeout_ms = TIMEOUT_MS;
        o.total_timeout_ms = TIMEOUT_MS;
        o.max_retries = 0;
        o.follow_redirects = false;  // the token never follows a redirect
        return read_answer(http::HttpClient(o).send(req));
    } catch (const std::exception& e) {
        return failure("unexpected", std::string("Unexpected error: ") + e.what());
    }
}

}  // namespace orvane::auth
