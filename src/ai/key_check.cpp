#include "ai/key_check.h"

#include "ai/messages_client.h"
#include "core/log.h"

namespace orvane::ai {

KeyCheck check_api_key(const std::string& base_url, const std::string& key, http::Options options) {
    KeyCheck out;
    options.max_retries = 0;
    if (options.total_timeout_ms <= 0 || options.total_timeout_ms > 15000) options.total_timeout_ms = 15000;
    http::Request r;
    r.method = "GET";
    r.url = base_url + "/v1/models?limit=1";
    r.headers = {{"accept", "application/json"}, {"anthropic-version", ANTHROPIC_VERSION}, {"x-api-key", key}};
    http::Response got;
    try {
        got = http::HttpClient(options).send(r);
    } catch (const std::exception& e) {
        (void)e;
        log::info("key check: the request raised");
        out.verdict = KeyVerdict::Unreachable;
        return out;
    }
    out.status = got.status;
    if (got.failure != http::Failure::None) out.verdict = KeyVerdict::Unreachable;
    else if (got.status >= 200 && got.status < 300) out.verdict = KeyVerdict::Accepted;
    else if (got.status == 401 || got.status == 403) out.verdict = KeyVerdict::Refused;
    else out.verdict = KeyVerdict::Unsure;
    log::infof("key check: %s", http::failure_word(got));
    return out;
}

}  // namespace orvane::ai
