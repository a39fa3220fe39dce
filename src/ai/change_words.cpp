#include "ai/change_words.h"

#include <cmath>
#include <vector>

#include "core/app_names.h"
#include "core/numbers.h"
#include "core/text.h"
#include "monitor/block_modes.h"

namespace orvane::change_words {

namespace {

std::string text_field(const json& change, std::string_view key) {
    if (!change.is_object()) return {};
    const auto it = change.find(key);
    if (it == change.end() || !it->is_string()) return {};
    return trim(it->get<std::string>());
}

// value, else app, else pattern.
std::string rule_name(const json& change) {
    for (const char* k : {"value", "app", "pattern"}) {
        std::string v = text_field(change, k);
        if (!v.empty()) return v;
    }
    return {};
}

std::string app_said(const std::string& name, const char* none) {
    if (name.empty()) return none;
    const std::string shown = app_names::shown_name(name);
    return shown.empty() ? std::string(none) : shown;
}

std::string site_said(const std::string& name) { return name.empty() ? std::string("That site") : name; }

json field(const json& change, std::string_view key) {
    if (!change.is_object()) return nullptr;
    const auto it = change.find(key);
    return it == change.end() ? json(nullptr) : *it;
}

}  // namespace

const std::set<std::string, std::less<>>& RULE_ACTIONS() {
    static const std::set<std::string, std::less<>> kActions = {
        "add_blocked_app",         "remove_blocked_app",       "add_blocked_website",  "remove_blocked_website",
        "add_moderated_app",       "remove_moderated_app",     "add_moderated_website", "remove_moderated_website",
        "set_app_threshold",       "clear_app_threshold",      "set_fullscreen_only",   "clear_fullscreen_only",
        "hold_block",              "release_block_hold"};
    return kActions;
}

std::string minutes_words(const json& minutes) {
    const auto n = json_number(minutes);
    if (!n || !std::isfinite(*n)) return {};
    // nearbyint rounds a half to the even neighbour in the default mode.
    const long long whole = to_whole<long long>(std::nearbyint(*n));
    return whole == 1 ? "1 minute" : std::to_string(whole) + " minutes";
}

std::string hold_span(const json& minutes) {
    const auto n = json_number(minutes);
    const long long m = (n && std::isfinite(*n)) ? to_whole<long long>(*n) : 60;
    if (m == 60) return "the next hour";
    if (m > 60 && m % 60 == 0) return "the next " + std::to_string(m / 60) + " hours";
    return "the next " + minutes_words(json(m));
}

std::string threshold_line(const json& app, const json& warn_min, const json& hard_min, const ConfigManager* config) {
    const std::string name = app_said(app.is_string() ? trim(app.get<std::string>()) : std::string(), "That app");
    const bool never_close =
        config && block_modes::settings_from_config(*config).mode == block_modes::NEVER_CLOSE;
    std::vector<std::string> parts;
    const std::string warn = minutes_words(warn_min), hard = minutes_words(hard_min);
    if (!warn.empty()) parts.push_back("a nudge after " + warn);
    if (!hard.empty()) {
        if (never_close) parts.push_back((warn.empty() ? "a nudge after " : "another nudge after ") + hard);
        else parts.push_back("closed after " + hard);
    }
    if (parts.empty()) return name + ": back to the default time limit.";
    std::string out = name + ": ";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out + ".";
}

std::string rule_change(const json& change, const ConfigManager* config) {
    const std::string action = text_field(change, "action");
    if (!RULE_ACTIONS().count(action)) return {};
    const std::string name = rule_name(change);
    if (action == "add_blocked_app") return app_said(name, "That app") + " is blocked.";
    if (action == "remove_blocked_app") return app_said(name, "That app") + " is no longer blocked.";
    if (action == "add_blocked_website") return site_said(name) + " is blocked.";
    if (action == "remove_blocked_website") return site_said(name) + " is no longer blocked.";
    if (action == "add_moderated_app") return app_said(name, "That app") + " now has a time limit.";
    if (action == "remove_moderated_app") return app_said(name, "That app") + " no longer has a time limit.";
    if (action == "add_moderated_website")
        return site_said(name) + " now has a time limit: a nudge in your browser, never closed.";
    if (action == "remove_moderated_website") return site_said(name) + " no longer has a time limit.";
    if (action == "set_app_threshold" || action == "clear_app_threshold") {
        std::string app = text_field(change, "app");
        if (app.empty()) app = name;
        if (action == "clear_app_threshold") return threshold_line(json(app), nullptr, nullptr, config);
        return threshold_line(json(app), field(change, "warn_min"), field(change, "hard_min"), config);
    }
    if (action == "set_fullscreen_only")
        return app_said(name, "That app") + ": left alone in a window, nudged only when fullscreen.";
    if (action == "clear_fullscreen_only")
        return app_said(name, "That app") + ": treated the same in a window and fullscreen.";
    std::string app = text_field(change, "app");
    if (app.empty()) app = name;
    if (action == "hold_block") {
        json minutes = field(change, "minutes");
        if (minutes.is_null()) minutes = 60;
        return app_said(app, "That app") + " won't be closed or blocked for " + hold_span(minutes) + ".";
    }
    return "Blocks are back on for " + app_said(app, "that app") + ".";  // release_block_hold
}

}  // namespace orvane::change_words
