#include "monitor/setting_conflicts.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

#include "core/config_manager.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/rule_words.h"
#include "core/text.h"
#include "monitor/block_modes.h"

namespace orvane::setting_conflicts {

std::vector<std::string> SettingConflict::anchors() const {
    std::vector<std::string> out;
    for (const Setting& s : settings)
        if (!s.anchor.empty()) out.push_back(s.anchor);
    return out;
}

bool SettingConflict::touches(std::string_view anchor) const {
    if (anchor.empty()) return false;
    return std::any_of(settings.begin(), settings.end(), [&](const Setting& s) { return s.anchor == anchor; });
}

std::vector<Setting> SettingConflict::others_than(const std::vector<std::string>& at) const {
    std::vector<Setting> out;
    for (const Setting& s : settings)
        if (!s.anchor.empty() && std::find(at.begin(), at.end(), s.anchor) == at.end()) out.push_back(s);
    return out;
}

std::vector<Setting> SettingConflict::others_than(std::string_view anchor) const {
    return others_than(std::vector<std::string>{std::string(anchor)});
}

namespace {

// ------------------------------------------------------------------ readers
// Each with the conversion and fallback of the feature that owns the setting.

json raw(const ConfigManager& c, std::string_view section, std::string_view key) { return c.get({section, key}); }

bool switch_on(const ConfigManager& c, std::string_view section, std::string_view key, bool fallback) {
    const json v = raw(c, section, key);
    if (v.is_null()) return fallback;
    return truthy(v);
}

std::string text_of(const ConfigManager& c, std::string_view section, std::string_view key,
                    std::string_view fallback) {
    const json v = raw(c, section, key);
    std::string s;
    if (v.is_string()) s = v.get<std::string>();
    else if (!v.is_null()) s = v.is_boolean() ? (v.get<bool>() ? "True" : "False") : dump(v, -1, false);
    if (s.empty()) s = fallback;
    return QString::fromStdString(trim(s)).toLower().toStdString();
}

double minutes_of(const ConfigManager& c, std::string_view key, double fallback) {
    const std::optional<double> n = json_number_or_text(raw(c, "settings", key));
    if (!n || !std::isfinite(*n) || *n <= 0) return fallback;
    return *n;
}

// A number as the note writes it: whole numbers without a fraction.
std::string number_text(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 9e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string minutes_words(double v) { return v == 1 ? "1 minute" : number_text(v) + " minutes"; }

// "HH:MM" (anything after a second colon ignored) as minutes after midnight.
std::optional<int> clock_time(const json& stored, std::string_view fallback) {
    std::string s;
    if (stored.is_string()) s = stored.get<std::string>();
    else if (!stored.is_null()) return std::nullopt;
    if (s.empty()) s = fallback;
    s = trim(s);
    const auto colon = s.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string mins = s.substr(colon + 1);
    if (const auto second = mins.find(':'); second != std::string::npos) mins = mins.substr(0, second);
    const auto whole = [](const std::string& t) -> std::optional<int> {
        const std::string w = trim(t);
        if (w.empty() || w.size() > 4) return std::nullopt;
        for (char ch : w)
            if (ch < '0' || ch > '9') return std::nullopt;
        return std::stoi(w);
    };
    const auto h = whole(s.substr(0, colon));
    const auto m = whole(mins);
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    return *h * 60 + *m;
}

std::string hhmm(int minutes) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

bool has_rule(const ConfigManager& c, std::string_view section, std::string_view key) {
    const json v = raw(c, section, key);
    if (!v.is_array()) return false;
    return std::any_of(v.begin(), v.end(), [](const json& item) {
        if (item.is_string()) return !trim(item.get<std::string>()).empty();
        return !item.is_null();
    });
}

bool dnd_all(const ConfigManager& c) { return switch_on(c, "settings", "dnd_all", false); }

// Quiet until the person lifts it; a quiet with an end time does not count.
bool quiet_for_good(const ConfigManager& c, std::string_view kind) {
    if (dnd_all(c)) return true;
    const json cats = raw(c, "settings", "dnd_categories");
    if (!cats.is_object()) return false;
    const auto it = cats.find(std::string(kind));
    return it != cats.end() && it->is_boolean() && it->get<bool>();
}

bool everything_quiet(const ConfigManager& c) {
    if (dnd_all(c)) return true;
    for (const char* kind : {"nudges", "reminders", "self_care", "learning", "proactive"})
        if (!quiet_for_good(c, kind)) return false;
    return true;
}

bool never_close(const ConfigManager& c) { return block_modes::settings_from_config(c).mode == "never_close"; }

// ------------------------------------------------------ recurring settings

namespace words = rule_words;

const Setting kAutoEnforce{"settings.auto_enforce_enabled", "Auto-enforce", words::SETTINGS_PLACE,
                           "settings.auto_enforce", "on"};
const Setting kNeverClose{"settings.block_behavior", words::BLOCK_CARD_PLACE,
                          words::rules_place(words::BLOCK_CARD_PLACE), "rules.block_behavior",
                          "Never close it, just nudge me"};

Setting quiet(std::string_view kind, std::string_view label) {
    return {"settings.dnd_categories." + std::string(kind), std::string(label), "the Quiet menu in the header",
            "quiet." + std::string(kind), "off until I turn it back on"};
}

using Check = std::function<std::optional<SettingConflict>(const ConfigManager&)>;

SettingConflict make(const char* kind, const char* severity, std::vector<Setting> settings, std::string winner,
                     std::string message) {
    return {kind, severity, std::move(settings), std::move(winner), std::move(message)};
}

std::vector<Check> checks() {
    std::vector<Check> out;
    // 1
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "auto_enforce_enabled", false) || !never_close(c)) return std::nullopt;
        return make("auto_enforce_vs_never_close", CONFLICT, {kAutoEnforce, kNeverClose},
                    "settings.auto_enforce_enabled",
                    "Auto-enforce is on, so an app you keep drifting back to is still closed, even though Apps & "
                    "Sites says never close anything.");
    });
    // 2
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        const double warn = minutes_of(c, "warn_after_minutes", 5);
        const double close = minutes_of(c, "hard_block_after_minutes", 10);
        if (close > warn) return std::nullopt;
        return make("warn_not_before_close", CONFLICT,
                    {{"settings.warn_after_minutes", words::WARN_AFTER, words::SETTINGS_PLACE, "settings.warn_after",
                      minutes_words(warn)},
                     {"settings.hard_block_after_minutes", words::CLOSE_AFTER, words::SETTINGS_PLACE,
                      "settings.close_after", minutes_words(close)}},
                    "settings.warn_after_minutes",
                    std::string(words::CLOSE_AFTER) + " (" + minutes_words(close) + ") " +
                        (close == warn ? "is the same as" : "comes before") + " " + words::WARN_AFTER + " (" +
                        minutes_words(warn) + "), so the close moves to " + number_text(warn + 5) +
                        " minutes, five after the heads up.");
    });
    // 3
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "auto_enforce_enabled", false) || !quiet_for_good(c, "nudges") ||
            everything_quiet(c))
            return std::nullopt;
        return make("auto_enforce_vs_quiet_nudges", CONFLICT, {quiet("nudges", "Focus nudges"), kAutoEnforce},
                    "settings.auto_enforce_enabled",
                    "Focus nudges are off in the Quiet menu, but Auto-enforce is still on, so an app you keep "
                    "drifting back to can be closed even though you never saw a nudge about it.");
    });
    // 4
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (text_of(c, "settings", "privacy_mode", "balanced") != "fully_local") return std::nullopt;
        const std::string style = text_of(c, "settings", "dictation_style", "cleanup");
        const bool polish = switch_on(c, "settings", "quick_capture_polish", true);
        if (style == "off" && !polish) return std::nullopt;
        std::vector<Setting> involved{
            {"settings.privacy_mode", "AI mode", "Settings, AI mode", "settings.ai_mode", "Fully local"}};
        if (style != "off")
            involved.push_back({"settings.dictation_style", "Dictation style", "Settings, Voice input",
                                "settings.dictation_style", style});
        if (polish)
            involved.push_back({"settings.quick_capture_polish", "Clean up transcription with AI",
                                "Settings, Quick capture", "settings.quick_capture_polish", "on"});
        return make("fully_local_vs_dictation", WARNING, std::move(involved), "settings.privacy_mode",
                    "Fully local mode is on, so dictation stays on this computer and the AI cleanup is off: your "
                    "words are typed exactly as they were heard.");
    });
    // 5
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "daily_reflection_enabled", true) ||
            !switch_on(c, "chat_widget", "enabled", true))
            return std::nullopt;
        const auto when = clock_time(raw(c, "settings", "daily_reflection_time"), "21:00");
        const auto start = clock_time(raw(c, "chat_widget", "start_time"), "09:00");
        const auto end = clock_time(raw(c, "chat_widget", "end_time"), "21:00");
        if (!when || !start || !end || *start > *end) return std::nullopt;
        if (*when >= *start && *when <= *end) return std::nullopt;
        const bool after = *when > *end;
        const Setting edge{after ? "chat_widget.end_time" : "chat_widget.start_time", "Active Hours",
                           "Settings, Companion", "settings.companion_hours", hhmm(*start) + " to " + hhmm(*end)};
        const std::string message =
            after ? "The reflection time (" + hhmm(*when) + ") is after the companion's active hours end (" +
                        hhmm(*end) + "), so the daily reflection opens at " + hhmm(*end) + " instead."
                  : "The reflection time (" + hhmm(*when) + ") is before the companion's active hours begin (" +
                        hhmm(*start) + "), so the daily reflection opens at " + hhmm(*start) + " instead.";
        return make("reflection_after_hours", CONFLICT,
                    {{"settings.daily_reflection_time", "Reflection time", "Settings, AI behavior",
                      "settings.reflection_time", hhmm(*when)},
                     edge},
                    edge.key, message);
    });
    // 6
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!never_close(c) || !quiet_for_good(c, "nudges")) return std::nullopt;
        if (!has_rule(c, "apps", "blocked") && !has_rule(c, "apps", "moderated") &&
            !has_rule(c, "websites", "blocked") && !has_rule(c, "websites", "moderated"))
            return std::nullopt;
        return make("never_close_vs_quiet_nudges", WARNING, {quiet("nudges", "Focus nudges"), kNeverClose},
                    "settings.dnd_categories.nudges",
                    "Focus nudges are off in the Quiet menu and blocks are set to never close, just nudge, so a "
                    "blocked app or a time limit gets no response at all right now.");
    });
    // 7
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "self_care_enabled", true) || !quiet_for_good(c, "self_care") ||
            everything_quiet(c))
            return std::nullopt;
        return make("self_care_vs_quiet", WARNING,
                    {quiet("self_care", "Self-care breaks"),
                     {"settings.self_care_enabled", "Self-care reminders", "Settings, Self-care", "settings.self_care",
                      "on"}},
                    "settings.dnd_categories.self_care",
                    "Self-care breaks are off in the Quiet menu, so none of the self-care reminders switched on in "
                    "Settings are ever shown.");
    });
    // 8
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "learning_ambient_enabled", false) || !quiet_for_good(c, "learning") ||
            everything_quiet(c))
            return std::nullopt;
        return make("learning_vs_quiet", WARNING,
                    {quiet("learning", "Learning pop-ups"),
                     {"settings.learning_ambient_enabled", "Surface cards throughout the day",
                      "Learning, Surface cards throughout the day", "learning.ambient", "on"}},
                    "settings.dnd_categories.learning",
                    "Learning pop-ups are off in the Quiet menu, so a card from Surface cards throughout the day is "
                    "never shown.");
    });
    // 9
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "vision_chat", true) ||
            switch_on(c, "settings", "cloud_screenshot_analysis_enabled", true) ||
            text_of(c, "settings", "privacy_mode", "balanced") == "fully_local")
            return std::nullopt;
        return make("vision_chat_vs_cloud_off", WARNING,
                    {{"settings.vision_chat", "Vision chat", "Settings, AI behavior", "settings.vision_chat", "on"},
                     {"settings.cloud_screenshot_analysis_enabled", "Send screenshots to Claude", "Settings, Privacy",
                      "privacy.cloud_screenshots", "off"}},
                    "settings.cloud_screenshot_analysis_enabled",
                    "Vision chat is on, but Send screenshots to Claude is off in Privacy, so a screenshot is never "
                    "attached to your messages.");
    });
    // 10
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (switch_on(c, "settings", "active_app_tracking_enabled", true)) return std::nullopt;
        if (!has_rule(c, "apps", "blocked") && !has_rule(c, "apps", "moderated") &&
            !has_rule(c, "apps", "fullscreen_only"))
            return std::nullopt;
        return make("app_tracking_off", WARNING,
                    {{"settings.active_app_tracking_enabled", "Track which app is active", "Settings, Privacy",
                      "privacy.track_apps", "off"},
                     {"apps.blocked, apps.moderated, apps.fullscreen_only", "your app rules",
                      words::rules_place(words::RULES_TAB), "rules.app_rules", "at least one app"}},
                    "settings.active_app_tracking_enabled",
                    "Track which app is active is off in Privacy, so Orvane cannot tell which app is in front and "
                    "none of your app rules run, though blocked websites stay blocked.");
    });
    // 11
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "suppress_when_fullscreen", false) || !has_rule(c, "apps", "fullscreen_only"))
            return std::nullopt;
        return make("fullscreen_quiet_vs_fullscreen_only", WARNING,
                    {{"settings.suppress_when_fullscreen", "Don't show overlays while an app is fullscreen",
                      "Settings, Accessibility", "settings.suppress_fullscreen", "on"},
                     {"apps.fullscreen_only", words::FULLSCREEN_CARD, words::rules_place(words::FULLSCREEN_CARD),
                      "rules.fullscreen_only", "at least one app"}},
                    "settings.suppress_when_fullscreen",
                    std::string("Don't show overlays while an app is fullscreen is on, so the apps on ") +
                        words::FULLSCREEN_CARD +
                        " never get a nudge: they only get one while fullscreen, which is exactly when nudges are "
                        "held back.");
    });
    // 12
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (switch_on(c, "settings", "idle_tracking_enabled", true) ||
            !switch_on(c, "settings", "learning_ambient_enabled", false) ||
            !switch_on(c, "settings", "learning_ambient_only_when_active", true))
            return std::nullopt;
        return make("idle_off_vs_only_when_active", WARNING,
                    {{"settings.idle_tracking_enabled", "Track idle time", "Settings, Privacy", "privacy.track_idle",
                      "off"},
                     {"settings.learning_ambient_only_when_active", "Only when I'm at the computer",
                      "Learning, Surface cards throughout the day", "learning.only_when_active", "on"}},
                    "settings.idle_tracking_enabled",
                    "Track idle time is off in Privacy, so Orvane cannot tell when you step away, and Only when I'm "
                    "at the computer never holds a card back.");
    });
    // 13
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (switch_on(c, "settings", "daily_reflection_enabled", true) ||
            !switch_on(c, "settings", "weekly_retrospective_enabled", true))
            return std::nullopt;
        return make("weekly_without_daily", WARNING,
                    {{"settings.daily_reflection_enabled", "Daily end-of-day reflection", "Settings, AI behavior",
                      "settings.daily_reflection", "off"},
                     {"settings.weekly_retrospective_enabled", "Weekly retrospective", "Settings, AI behavior",
                      "settings.weekly_retro", "on"}},
                    "settings.daily_reflection_enabled",
                    "Daily end-of-day reflection is off, so the weekly retrospective never comes on its own either: "
                    "it only comes as part of a daily reflection.");
    });
    // 14
    out.push_back([](const ConfigManager& c) -> std::optional<SettingConflict> {
        if (!switch_on(c, "settings", "daily_reflection_enabled", true) ||
            switch_on(c, "chat_widget", "enabled", true))
            return std::nullopt;
        return make("reflection_without_companion", WARNING,
                    {{"chat_widget.enabled", "Let the companion speak up on its own", "Settings, Companion",
                      "settings.companion_checkins", "off"},
                     {"settings.daily_reflection_enabled", "Daily end-of-day reflection", "Settings, AI behavior",
                      "settings.daily_reflection", "on"}},
                    "chat_widget.enabled",
                    "Let the companion speak up on its own is off, so the daily reflection never opens by itself: it "
                    "only opens when the companion may start a conversation itself.");
    });
    return out;
}

}  // namespace

std::vector<SettingConflict> find_setting_conflicts(const ConfigManager& config) {
    std::vector<SettingConflict> found;
    try {
        for (const Check& check : checks()) {
            try {
                if (auto c = check(config)) found.push_back(std::move(*c));
            } catch (...) {
                // A check that cannot read its settings stays silent.
            }
        }
    } catch (...) {
        return {};
    }
    std::stable_partition(found.begin(), found.end(),
                          [](const SettingConflict& c) { return c.severity == CONFLICT; });
    return found;
}

std::vector<SettingConflict> conflicts_at(const ConfigManager& config, std::string_view anchor,
                                          const std::optional<std::vector<SettingConflict>>& conflicts) {
    if (anchor.empty()) return {};
    std::vector<SettingConflict> out;
    for (const SettingConflict& c : conflicts ? *conflicts : find_setting_conflicts(config))
        if (c.touches(anchor)) out.push_back(c);
    return out;
}

}  // namespace orvane::setting_conflicts
