// Settings that disagree: one switch leaves another without effect, or two
// settings contradict each other and one quietly prevails.  Each
// disagreement names the settings involved (key, name on screen, where it
// lives, the control that shows it), the one that prevails and one sentence
// on what the person really gets.  It only reports: no setting is written,
// no clock is read (only times stored in the settings), nothing is logged,
// and a check whose settings cannot be read stays silent.
//
// The counterpart of the rule conflicts (rule_conflicts.h), with the same
// two severities so the red and amber marks read the same on every page.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::setting_conflicts {

inline constexpr const char* CONFLICT = "conflict";
inline constexpr const char* WARNING = "warning";

// The fourteen kinds, in the order the checks run.
inline constexpr std::array<const char*, 14> KINDS = {
    "auto_enforce_vs_never_close",
    "warn_not_before_close",
    "auto_enforce_vs_quiet_nudges",
    "fully_local_vs_dictation",
    "reflection_after_hours",
    "never_close_vs_quiet_nudges",
    "self_care_vs_quiet",
    "learning_vs_quiet",
    "vision_chat_vs_cloud_off",
    "app_tracking_off",
    "fullscreen_quiet_vs_fullscreen_only",
    "idle_off_vs_only_when_active",
    "weekly_without_daily",
    "reflection_without_companion",
};

// The ids of the controls that can carry a note.
inline constexpr std::array<const char*, 25> ALL_ANCHORS = {
    "settings.auto_enforce",      "settings.warn_after",        "settings.close_after",
    "rules.block_behavior",       "rules.app_rules",            "rules.fullscreen_only",
    "quiet.nudges",               "quiet.self_care",            "quiet.learning",
    "settings.self_care",         "learning.ambient",           "learning.only_when_active",
    "settings.vision_chat",       "privacy.cloud_screenshots",  "privacy.track_apps",
    "privacy.track_idle",         "settings.suppress_fullscreen", "settings.ai_mode",
    "settings.dictation_style",   "settings.quick_capture_polish", "settings.daily_reflection",
    "settings.reflection_time",   "settings.weekly_retro",      "settings.companion_checkins",
    "settings.companion_hours",
};

// A setting involved in a disagreement.
struct Setting {
    std::string key;     // dotted configuration key ("settings.auto_enforce_enabled")
    std::string label;   // its name on screen
    std::string place;   // where it lives, as a sentence names it
    std::string anchor;  // the control that shows it; empty: named only, no note, no jump
    std::string value;   // its current value as the note says it

    std::string jump_text() const { return "Go to " + label; }
    bool operator==(const Setting&) const = default;
};

struct SettingConflict {
    std::string kind;
    std::string severity;           // CONFLICT or WARNING
    std::vector<Setting> settings;  // in the order the kind gives
    std::string winner;             // the key of the setting that prevails
    std::string message;

    // The non-empty anchors of its settings, in order.
    std::vector<std::string> anchors() const;
    bool touches(std::string_view anchor) const;
    // The settings with a control at none of the given anchors: the jumps a
    // note beside those anchors offers.
    std::vector<Setting> others_than(const std::vector<std::string>& anchors) const;
    std::vector<Setting> others_than(std::string_view anchor) const;
};

// Every disagreement: conflicts first, then warnings, each in KINDS order.
// Never throws; a check that cannot read its settings adds nothing.
std::vector<SettingConflict> find_setting_conflicts(const ConfigManager& config);

// The disagreements that touch one control.  `conflicts` is the full list
// when the caller already has it (a page with many note slots computes it
// once); otherwise it is found here.  An empty anchor touches nothing.
std::vector<SettingConflict> conflicts_at(const ConfigManager& config, std::string_view anchor,
                                          const std::optional<std::vector<SettingConflict>>& conflicts = std::nullopt);

}  // namespace orvane::setting_conflicts
