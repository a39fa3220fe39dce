#include "ai/adaptive_tuning.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/safe_settings.h"
#include "core/companion_settings.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::ai::adaptive {

namespace {

// The fields of each form besides `action`.
const std::map<std::string, std::vector<std::string>>& forms() {
    static const std::map<std::string, std::vector<std::string>> f = {
        {"set_setting", {"key", "value"}},     {"add_blocked_app", {"value"}},
        {"remove_blocked_app", {"value"}},     {"add_moderated_app", {"value"}},
        {"remove_moderated_app", {"value"}},   {"add_blocked_website", {"value"}},
        {"remove_blocked_website", {"value"}}, {"set_app_threshold", {"app", "warn_min", "hard_min"}},
        {"set_chat_widget", {"key", "value"}},
    };
    return f;
}

bool named(const json& v) { return v.is_string() && !trim(v.get<std::string>()).empty(); }

// A whole number of minutes the entry takes unchanged.
bool minutes_for(const orvane::settings::Entry& entry, const json& v) {
    return v.is_number_integer() && orvane::settings::companion_accepts(entry, v);
}

bool setting_ok(const json& change, const ConfigManager& config) {
    const json key = change["key"];
    const json value = change["value"];
    if (!key.is_string()) return false;
    const std::string k = key.get<std::string>();
    const orvane::settings::Entry* entry = nullptr;
    if (k == "warn_after_minutes") entry = &orvane::settings::warn_after_minutes;
    else if (k == "hard_block_after_minutes") entry = &orvane::settings::hard_block_after_minutes;
    else if (k == "ai_sensitivity") entry = &orvane::settings::ai_sensitivity;
    if (!entry || !orvane::settings::companion_settable(*entry)) return false;
    if (k == "ai_sensitivity") {
        static const std::set<std::string> levels = {"low", "medium", "high"};
        if (!value.is_string() || !levels.count(value.get<std::string>())) return false;
    } else if (!value.is_number_integer()) {
        return false;
    }
    return orvane::settings::companion_accepts(*entry, value) && safe_settings::is_ai_settable(k, value) &&
           !safe_settings::needs_privacy_confirm(k, value, &config);
}

}  // namespace

std::string action_name(const json& proposal) {
    const json action = proposal.is_object() ? proposal.value("action", json()) : json();
    if (!action.is_string() || !forms().count(action.get<std::string>())) return "other";
    return action.get<std::string>();
}

json as_change(const json& proposal) {
    json change = proposal.is_object() ? proposal : json::object();
    change.erase("rationale");
    change.erase("confidence");
    return change;
}

bool auto_applicable(const json& proposal, const ConfigManager& config) {
    if (!proposal.is_object()) return false;
    const json action = proposal.value("action", json());
    if (!action.is_string()) return false;
    const auto form = forms().find(action.get<std::string>());
    if (form == forms().end()) return false;
    const json change = as_change(proposal);
    // Exactly the form's fields: anything more is not a change the pass offers.
    if (change.size() != form->second.size() + 1) return false;
    for (const auto& field : form->second)
        if (!change.contains(field)) return false;

    const std::string& a = form->first;
    if (a == "set_setting") return setting_ok(change, config);
    if (a == "set_app_threshold")
        return named(change["app"]) && minutes_for(orvane::settings::warn_after_minutes, change["warn_min"]) &&
               minutes_for(orvane::settings::hard_block_after_minutes, change["hard_min"]);
    if (a == "set_chat_widget")
        return change["key"] == "checkin_interval_minutes" &&
               minutes_for(orvane::settings::chat_widget_checkin_interval_minutes, change["value"]);
    return named(change["value"]);
}

}  // namespace orvane::ai::adaptive
