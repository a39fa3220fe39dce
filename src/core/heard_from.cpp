#include "core/heard_from.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/onboarding_questions.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::heard_from {

namespace {

std::string text_of(const json& profile, const char* key) {
    if (!profile.is_object()) return {};
    auto it = profile.find(key);
    return it != profile.end() && it->is_string() ? trim(it->get<std::string>()) : std::string();
}

}  // namespace

const std::vector<std::string>& sources() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        const auto it = onboarding::QUESTIONS.find("heard_from");
        if (it == onboarding::QUESTIONS.end()) return out;
        for (const onboarding::Option& o : it->second.options)
            if (o.value.is_string()) out.push_back(o.value.get<std::string>());
        return out;
    }();
    return list;
}

std::pair<std::string, std::string> answer(const json& profile) {
    const std::string source = text_of(profile, "heard_from");
    if (std::find(sources().begin(), sources().end(), source) == sources().end()) return {};
    std::string detail = text_of(profile, "heard_from_detail");
    const QList<uint> points = QString::fromStdString(detail).toUcs4();
    if (points.size() > DETAIL_MAX)
        detail = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), DETAIL_MAX).toStdString();
    return {source, detail};
}

double sent_at(const ConfigManager& config) {
    try {
        const double v = settings::heard_from_sent_at.get(config);
        return std::isfinite(v) ? v : 0.0;
    } catch (...) {
        return 0.0;
    }
}

double stamp_sent(ConfigManager& config, double now) {
    const double at = now < 0 ? orvane::now() : now;
    settings::heard_from_sent_at.set(config, at);
    return at;
}

std::string reset_stamp(ConfigManager& config) {
    settings::heard_from_sent_at.set(config, 0.0);
    return STATE_KEY;
}

std::string describe(const std::string& outcome) {
    static const std::map<std::string, std::string> words = {
        {"sent", "Sent. The answer on file is on the account now, and the stamp is set so it will not go again."},
        {"no_answer",
         "No answer on file. The interview question was skipped, or this profile is older than the question."},
        {"no_session", "No session. Sign in, then try again."},
        {"already_sent", "Already sent: the stamp is set. Reset the stamp to send it again."},
        {"bad_source",
         "HTTP 400 bad_source: the Worker did not accept the value. Stamped as done so it will not retry."},
        {"network", "Could not reach the server. Left pending; it tries again about a minute after the next boot."},
        {"http_401", "HTTP 401: the session is not valid. Left pending."},
        {"http_404", "HTTP 404: this Worker does not have the route yet. Left pending."},
    };
    if (auto it = words.find(outcome); it != words.end()) return it->second;
    if (outcome.rfind("http_", 0) == 0) return "HTTP " + outcome.substr(5) + ". Left pending.";
    return outcome + ". Left pending.";
}

bool should_send(const std::string& source, double stamp, bool has_session) {
    if (source.empty() || !has_session) return false;
    return !(std::isfinite(stamp) && stamp > 0);
}

std::pair<std::string, bool> settle(const auth::AuthResult& r) {
    if (r.ok) return {"sent", true};
    if (r.http_status == 400 && r.error_code == "bad_source") return {"bad_source", true};
    if (r.error_code == "network") return {"network", false};
    if (r.http_status > 0) return {"http_" + std::to_string(r.http_status), false};
    return {r.error_code.empty() ? std::string("unknown") : r.error_code, false};
}

std::string attempt(ConfigManager& config, const json& profile, const std::string& token_in,
                    const std::string& base_url, const SendFn& send, bool force, double now) {
    const auto [source, detail] = answer(profile);
    if (source.empty()) return "no_answer";
    const std::string token = trim(token_in);
    if (token.empty()) return "no_session";
    if (!force && !should_send(source, sent_at(config), true)) return "already_sent";
    std::string base = trim(base_url);
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!auth::token_may_go_to(base + "/v1/auth/heard-from")) return INSECURE_BACKEND;
    const auto [outcome, settled] = settle(send(base, token, source, detail));
    if (settled) stamp_sent(config, now);
    return outcome;
}

}  // namespace orvane::heard_from
