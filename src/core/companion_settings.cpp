#include "core/companion_settings.h"

#include <set>

namespace orvane::settings {

namespace {

const std::set<const Entry*>& settable() {
    static const std::set<const Entry*> s = {
        // Limits and blocks.
        &warn_after_minutes, &hard_block_after_minutes, &block_behavior, &block_warning_minutes,
        &block_wait_for_game_break, &block_wait_max_minutes, &snooze_minutes,
        // Nudges, check-ins, firmness and quiet.
        &encouragement_enabled, &ai_sensitivity, &quiet_checkin_enabled, &quiet_checkin_hours,
        &progressive_firmness_enabled, &nudge_persona, &auto_enforce_enabled, &auto_enforce_level, &smart_checkins,
        &browser_site_notice_minutes, &browser_nudge_presentation, &contextual_nudges_enabled, &checkin_frequency,
        &auto_quiet_in_call, &suppress_when_fullscreen, &notifications_on_all_monitors, &friction_prompts_enabled,
        &default_show_as,
        // Privacy and screenshots (the dispatcher asks before loosening one).
        &screenshot_analysis, &vision_chat, &hide_from_screen_capture, &privacy_mode, &screenshot_analysis_enabled,
        &cloud_screenshot_analysis_enabled, &store_screenshots, &ask_before_cloud_screenshots,
        &store_activity_summaries, &sensitive_app_exclusions, &sensitive_title_keywords, &dictation_history_enabled,
        // The companion's own behaviour, reflection and rhythm.
        &adaptive_mode, &ai_action_mode, &daily_reflection_enabled, &daily_reflection_time, &compassion_mode_enabled,
        &weekly_retrospective_enabled, &weekly_retrospective_weekday, &rhythm_enabled,
        // Summaries, calm-down and co-working.
        &daily_summary_enabled, &daily_summary_time, &daily_focus_target_minutes, &weekly_summary_enabled,
        &calm_down_enabled, &calm_down_default_minutes, &calm_down_suggestion_enabled, &cowork_enabled,
        &cowork_check_in_enabled, &cowork_default_minutes, &cowork_suggestions_enabled,
        &cowork_suggestion_interval_minutes,
        // Self-care, reminders and learning.
        &reminders_enabled, &reminder_fire_mode, &self_care_enabled, &self_care_style, &self_care_posture_enabled,
        &self_care_posture_minutes, &self_care_eyerest_enabled, &self_care_eyerest_minutes, &self_care_water_enabled,
        &self_care_water_minutes, &learning_reminders_enabled, &learning_ambient_enabled, &learning_new_per_day,
        // Appearance.
        &theme, &ui_palette, &ui_accent, &sounds_enabled, &high_contrast, &reduce_motion, &readable_font};
    return s;
}

template <class T>
std::optional<bool> accepts_as(const Entry& entry, const json& v) {
    const auto* s = dynamic_cast<const Setting<T>*>(&entry);
    if (!s) return std::nullopt;
    if constexpr (std::is_same_v<T, bool>) {
        return v.is_boolean();
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
        // A value the normaliser cannot use reads as the fallback, and one
        // it clamps or moves reads as another number: neither is what was given.
        return v.is_number() && static_cast<double>(s->normalise(v)) == v.get<double>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v.is_string() && s->normalise(v) == v.get<std::string>();
    } else {
        const json& def = s->default_value();
        if (def.is_array()) return v.is_array();
        if (def.is_object()) return v.is_object();
        return !v.is_null();
    }
}

}  // namespace

bool companion_settable(const Entry& entry) { return settable().count(&entry) > 0; }

bool companion_accepts(const Entry& entry, const json& value) {
    if (auto r = accepts_as<bool>(entry, value)) return *r;
    if (auto r = accepts_as<int>(entry, value)) return *r;
    if (auto r = accepts_as<double>(entry, value)) return *r;
    if (auto r = accepts_as<std::string>(entry, value)) return *r;
    if (auto r = accepts_as<json>(entry, value)) return *r;
    return false;
}

}  // namespace orvane::settings
