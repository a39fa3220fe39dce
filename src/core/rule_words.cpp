#include "core/rule_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/config_manager.h"

namespace orvane::rule_words {

std::string rules_place(std::string_view where) { return std::string(RULES_PLACE) + ", " + std::string(where); }

const std::map<std::string, std::string, std::less<>>& SETTING_LABELS() {
    static const std::map<std::string, std::string, std::less<>> labels = {
        {"warn_after_minutes", WARN_AFTER},
        {"hard_block_after_minutes", CLOSE_AFTER},
        {"immersion_aware_nudges", GAME_PAUSE_NUDGES},
        {"block_wait_for_game_break", GAME_PAUSE_CLOSING},
    };
    return labels;
}

namespace {

// A value as a sentence says it: whole numbers without a fraction, text as
// it stands.
std::string value_words(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return std::to_string(static_cast<long long>(d));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    return v.dump();
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string setting_change_label(std::string_view key, const json& value) {
    const auto& labels = SETTING_LABELS();
    const auto it = labels.find(key);
    if (it == labels.end()) return {};
    const std::string& label = it->second;
    if (value.is_boolean()) return label + (value.get<bool>() ? ": on" : ": off");
    if (ends_with(key, "_minutes")) return label + ": " + value_words(value) + " min";
    return label + ": " + value_words(value);
}

int site_notice_minutes(const ConfigManager& config) {
    try {
        const json v = config.get({"settings", "browser_site_notice_minutes"});
        if (v.is_null()) return SITE_NOTICE_DEFAULT_MIN;
        if (v.is_boolean() || !v.is_number()) return SITE_NOTICE_DEFAULT_MIN;
        const double d = v.get<double>();
        if (!std::isfinite(d)) return SITE_NOTICE_DEFAULT_MIN;
        return static_cast<int>(std::clamp(std::trunc(d), 0.0, 1e6));
    } catch (...) {
        return SITE_NOTICE_DEFAULT_MIN;
    }
}

std::string moderated_sites_caption(int minutes) {
    if (minutes <= 0)
        return "Mentions are switched off, so nothing on this list is timed. They still count as a distraction.";
    return "With the Orvane extension: one is mentioned in chat after " + std::to_string(minutes) +
           " min on it in a day. A site is never closed, and the app limits in Settings, Nudges and blocking do not "
           "apply to it.";
}

}  // namespace orvane::rule_words
