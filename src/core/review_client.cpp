#include "core/review_client.h"

#include <QString>
#include <atomic>
#include <cmath>
#include <typeinfo>

#include "core/auth_client.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane::review {

namespace {

std::string first_chars(const std::string& text, int n) {
    const QList<uint> points = QString::fromStdString(text).toUcs4();
    if (points.size() <= n) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n).toStdString();
}

void log_failure(const std::string& why) { log::info("review send failed: " + why); }

}  // namespace

std::optional<int> clean_rating(const json& value) {
    double d = 0;
    if (value.is_number_integer()) d = static_cast<double>(value.get<long long>());
    else if (value.is_number_float()) d = value.get<double>();
    else return std::nullopt;
    if (!std::isfinite(d) || d != std::floor(d) || d < RATING_MIN || d > RATING_MAX) return std::nullopt;
    return static_cast<int>(d);
}

json build_body(int rating, const std::string& note, bool publish_note, const std::string& app_version) {
    const std::string words = first_chars(trim(note), MAX_NOTE);
    return json{{"rating", rating},
                {"note", words},
                {"publish_note", publish_note && !words.empty()},
                {"app_version", first_chars(app_version, MAX_APP_VERSION)}};
}

std::optional<json> submit_review(const std::string& backend_url, const std::string& session_token, int rating,
                                  const std::string& note, bool publish_note, const std::string& app_version) {
    try {
        if (!clean_rating(json(rating))) return std::nullopt;
        const std::string base = auth::without_trailing_slashes(backend_url);
        const std::string token = trim(session_token);
        if (base.empty() || token.empty()) return std::nullopt;
        const std::string url = base + ROUTE;
        // The session token never travels in clear.
        if (!auth::token_may_go_to(url)) {
            log_failure("insecure address");
            return std::nullopt;
        }
        http::Request req;
        req.method = "POST";
        req.url = url;
        req.headers = {{"User-Agent", auth::USER_AGENT},
                       {auth::SESSION_HEADER, token},
                       {"Content-Type", "application/json"}};
        req.body = build_body(rating, note, publish_note, app_version).dump();
        http::Options o;
        o.connect_timeout_ms = TIMEOUT_MS;
        o.total_timeout_ms = TIMEOUT_MS;
        o.max_retries = 0;
        o.follow_redirects = false;
        const http::Response r = http::HttpClient(o).send(req);
        if (r.failure != http::Failure::None) {
            log_failure(http::failure_word(r));
            return std::nullopt;
        }
        if (r.status < 200 || r.status >= 300) {
            log_failure("HTTP " + std::to_string(r.status));
            return std::nullopt;
        }
        const json answer = parse_or_discarded(r.body);
        if (answer.is_discarded() || !answer.is_object()) {
            log_failure("JSONDecodeError");
            return std::nullopt;
        }
        auto ok = answer.find("ok");
        if (ok == answer.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
        return answer;
    } catch (const std::exception& e) {
        log_failure(typeid(e).name());
        return std::nullopt;
    }
}

}  // namespace orvane::review
