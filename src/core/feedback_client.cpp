#include "core/feedback_client.h"

#include <array>
#include <atomic>

#include "core/auth_client.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/text.h"
#include "oslayer/os_version.h"

namespace orvane::feedback {

namespace {

constexpr std::array<const char*, 4> kCategories = {"bug", "feature", "praise", "other"};

// The server's own words for a refusal: {"error": {"message": ...}}.
std::string server_message(const std::string& body) {
    const json answer = parse_or_discarded(body);
    if (answer.is_discarded() || !answer.is_object()) return {};
    const auto error = answer.find("error");
    if (error == answer.end() || !error->is_object()) return {};
    const auto message = error->find("message");
    if (message == error->end() || !message->is_string()) return {};
    return trim(message->get<std::string>());
}

}  // namespace

bool is_category(const std::string& key) {
    for (const char* c : kCategories)
        if (key == c) return true;
    return false;
}

std::string os_name() {
    try {
        const os::OsVersion v = os::os_version();
        if (v.release.empty()) return v.name;
        if (v.name.empty()) return v.release;
        return v.name + " " + v.release;
    } catch (...) {
        return {};
    }
}

json build_body(const std::string& category, const std::string& message, const std::string& email,
                const std::string& account_id, const std::string& app_version, const std::string& os) {
    return json{{"category", is_category(category) ? category : std::string(DEFAULT_CATEGORY)},
                {"message", trim(message)},
                {"email", trim(email)},
                {"account_id", account_id},
                {"app_version", app_version},
                {"os", os}};
}

PostResult post_feedback(const std::string& base_url, const json& body) {
    PostResult result;
    try {
        const std::string base = auth::without_trailing_slashes(base_url);
        const std::string url = base + ROUTE;
        // The person's words and address never cross the network in clear.
        if (base.empty() || !auth::token_may_go_to(url)) {
            log::info("feedback send refused: insecure address");
            result.error = "The Orvane server's address must start with https://.";
            return result;
        }
        http::Request req;
        req.method = "POST";
        req.url = url;
        req.headers = {{"User-Agent", auth::USER_AGENT}, {"content-type", "application/json"}};
        req.body = body.dump();
        http::Options o;
        o.connect_timeout_ms = TIMEOUT_MS;
        o.total_timeout_ms = TIMEOUT_MS;
        // A message that reached the server once is not sent twice.
        o.max_retries = 0;
        o.follow_redirects = false;
        const http::Response r = http::HttpClient(o).send(req);
        if (r.failure != http::Failure::None) {
            log::info(std::string("feedback send failed: ") + (r.timed_out ? "timeout" : "no answer"));
            result.error = r.error.empty() ? std::string("Connection error.") : r.error;
            return result;
        }
        if (r.status < 200 || r.status >= 300) {
            log::info("feedback send failed: HTTP " + std::to_string(r.status));
            const std::string said = server_message(r.body);
            result.error = said.empty() ? "HTTP " + std::to_string(r.status) : said;
            return result;
        }
        result.ok = true;
        return result;
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
        return result;
    }
}

}  // namespace orvane::feedback
