#include "core/settings.h"
#include "core/helm_settings.h"
#include "core/selection_settings.h"
#include "core/mic_settings.h"
#include "core/teleprompter_settings.h"

#include <algorithm>
#include <cmath>

#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/text.h"

namespace orvane::settings {

namespace {

std::vector<const Entry*>& registry() {
    static std::vector<const Entry*> entries;
    return entries;
}

const json& missing() {
    static const json m(json::value_t::discarded);
    return m;
}

}  // namespace

// Entries register as they are constructed: those below in the order they
// are written, those of other headers when their file first starts.
Entry::Entry(std::string_view path, unsigned flags) : path_(path), flags_(flags) {
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) {
        key_ = path;
    } else {
        section_ = path.substr(0, dot);
        key_ = path.substr(dot + 1);
    }
    registry().push_back(this);
}

json Entry::stored(const ConfigManager& config) const {
    return section_.empty() ? config.get({key_}, missing()) : config.get({section_, key_}, missing());
}

const json* Entry::find_in(const json& tree) const {
    if (!tree.is_object()) return nullptr;
    const json* node = &tree;
    if (!section_.empty()) {
        auto s = node->find(section_);
        if (s == node->end() || !s->is_object()) return nullptr;
        node = &*s;
    }
    auto it = node->find(key_);
    return it == node->end() ? nullptr : &*it;
}

void Entry::store(ConfigManager& config, json value) const {
    if (section_.empty())
        config.set({key_}, std::move(value));
    else
        config.set({section_, key_}, std::move(value));
}

bool Entry::put_in(json& tree, json value) const {
    if (!tree.is_object()) return false;
    json* node = &tree;
    if (!section_.empty()) {
        json& s = (*node)[std::string(section_)];
        if (s.is_null()) s = json::object();
        if (!s.is_object()) return false;
        node = &s;
    }
    (*node)[std::string(key_)] = std::move(value);
    return true;
}

void Entry::erase_in(json& tree) const {
    if (!tree.is_object()) return;
    json* node = &tree;
    if (!section_.empty()) {
        auto s = node->find(section_);
        if (s == node->end() || !s->is_object()) return;
        node = &*s;
    }
    node->erase(std::string(key_));
}

const std::vector<const Entry*>& all() { return registry(); }

const Entry* find(std::string_view path) {
    for (const Entry* e : registry())
        if (e->path() == path) return e;
    return nullptr;
}

// ------------------------------------------------------------ normalisers

Normaliser<bool> truth() {
    return [](const json& v) -> std::optional<bool> { return truthy(v); };
}

Normaliser<bool> only_bool() {
    return [](const json& v) -> std::optional<bool> {
        if (v.is_boolean()) return v.get<bool>();
        return std::nullopt;
    };
}

Normaliser<bool> switch_words() {
    return [](const json& v) -> std::optional<bool> {
        if (v.is_null()) return std::nullopt;
        if (v.is_string()) {
            const std::string t = to_lower_ascii(trim(v.get_ref<const std::string&>()));
            return !(t == "false" || t == "off" || t == "no" || t == "0" || t.empty());
        }
        return truthy(v);
    };
}

Normaliser<bool> yes_words() {
    return [](const json& v) -> std::optional<bool> {
        if (v.is_string()) {
            const std::string t = to_lower_ascii(trim(v.get_ref<const std::string&>()));
            return t == "true" || t == "on" || t == "yes" || t == "1";
        }
        return truthy(v);
    };
}

namespace {

std::optional<double> in_range(const json& v, const Range& r) {
    const std::optional<double> d = r.text ? json_number_or_text(v) : json_number(v);
    if (!d || std::isnan(*d)) return std::nullopt;
    if (r.zero_is_unreadable && *d == 0) return std::nullopt;
    if (*d < r.lo) return r.below_is_unreadable ? std::nullopt : std::optional<double>(r.lo);
    return std::min(*d, r.hi);
}

}  // namespace

Normaliser<double> number(Range r) {
    return [r](const json& v) { return in_range(v, r); };
}

Normaliser<int> whole(Range r) {
    return [r](const json& v) -> std::optional<int> {
        const std::optional<double> d = r.text ? json_number_or_text(v) : json_number(v);
        if (!d || std::isnan(*d)) return std::nullopt;
        if (r.zero_is_unreadable && *d == 0) return std::nullopt;
        // Truncated first: 0.5 under a floor of 1 is below it, as 0 is.
        const double w = std::trunc(*d);
        if (w < r.lo && r.below_is_unreadable) return std::nullopt;
        return to_whole<int>(w, static_cast<int>(r.lo), static_cast<int>(r.hi), 0);
    };
}

Normaliser<int> nearest(std::vector<int> choices) {
    return [choices = std::move(choices)](const json& v) -> std::optional<int> {
        const std::optional<double> d = json_number_or_text(v);
        if (!d || std::isnan(*d) || *d <= 0 || choices.empty()) return std::nullopt;
        int best = choices.front();
        double best_gap = std::fabs(*d - best);
        for (int c : choices) {
            const double gap = std::fabs(*d - c);
            if (gap < best_gap || (gap == best_gap && c < best)) {
                best = c;
                best_gap = gap;
            }
        }
        return best;
    };
}

Normaliser<std::string> text() {
    return [](const json& v) -> std::optional<std::string> {
        if (v.is_string()) return v.get<std::string>();
        return std::nullopt;
    };
}

Normaliser<std::string> one_of(std::vector<std::string> choices) {
    return [choices = std::move(choices)](const json& v) -> std::optional<std::string> {
        if (!v.is_string()) return std::nullopt;
        const std::string t = to_lower_ascii(trim(v.get_ref<const std::string&>()));
        for (const auto& c : choices)
            if (t == c) return c;
        return std::nullopt;
    };
}

Normaliser<json> any() {
    return [](const json& v) -> std::optional<json> { return v; };
}

Normaliser<json> list() {
    return [](const json& v) -> std::optional<json> {
        if (v.is_array()) return v;
        return std::nullopt;
    };
}

Normaliser<json> mapping() {
    return [](const json& v) -> std::optional<json> {
        if (v.is_object()) return v;
        return std::nullopt;
    };
}

long long self_care_breaks_on(const ConfigManager& config, std::string_view date) {
    const json breaks = self_care_breaks.get(config);
    if (date.empty() || get_str(breaks, "date") != date) return 0;
    return std::max(0LL, get_int(breaks, "count"));
}


// Every entry is defined here once, in the order they are declared in
// settings.h: they register with `all()` as they are constructed.  Defined
// in the header they cost every file that includes it the construction code
// of all of them.
const Setting<std::string> api_key{"api_key", "", text(), InFreshFile | Secret};
const Setting<std::string> auth_mode{"auth_mode", "hosted", text()};
const Setting<std::string> zuveve_backend_url{"zuveve_backend_url", "", text()};
const Setting<std::string> hosted_backend_url{"hosted_backend_url", "https://zuveve-backend.orvane.app", text(),
    AddedByOwner};
const Setting<std::string> legacy_proxy_key{"legacy_proxy_key", "orvane-legacy-proxy", text(),
    AddedByOwner | Secret};
const Setting<json> local_client_tokens{"local_client_tokens", json::object(), mapping(),
    AddedByOwner | Secret};
const Setting<std::string> goals{"goals", "", text()};
const Setting<json> apps_blocked{"apps.blocked", json::array(), any()};
const Setting<json> apps_moderated{"apps.moderated", json::array(), any()};
const Setting<json> apps_thresholds{"apps.thresholds", json::object(), any()};
const Setting<json> websites_blocked{"websites.blocked", json::array(), any()};
const Setting<json> websites_moderated{"websites.moderated", json::array(), any()};
const Setting<json> schedules{"schedules", json::array(), any()};
const Setting<double> check_interval_seconds{"settings.check_interval_seconds",
    10, number({.lo = 1, .hi = 3600})};
const Setting<bool> store_activity_summaries{"settings.store_activity_summaries", true, truth()};
const Setting<bool> churn_detection_enabled{"settings.churn_detection_enabled", true, truth()};
const Setting<bool> active_app_tracking_enabled{"settings.active_app_tracking_enabled", true, truth()};
const Setting<bool> window_title_tracking_enabled{"settings.window_title_tracking_enabled", true, truth()};
const Setting<bool> idle_tracking_enabled{"settings.idle_tracking_enabled", true, truth()};
const Setting<double> idle_threshold_seconds{"settings.idle_threshold_seconds",
    300, number({.lo = 1, .hi = 86400, .text = true})};
const Setting<bool> monitoring_paused{"settings.monitoring_paused", false, truth()};
const Setting<double> pause_until{"settings.pause_until", 0, number({.lo = 0, .hi = 1e11})};
const Setting<std::string> pause_reason{"settings.pause_reason", "", text()};
const Setting<bool> friction_prompts_enabled{"settings.friction_prompts_enabled", true, truth()};
const Setting<double> warn_after_minutes{"settings.warn_after_minutes",
    5, number({.lo = 0, .hi = 1440, .text = true, .below_is_unreadable = true, .zero_is_unreadable = true})};
const Setting<double> hard_block_after_minutes{"settings.hard_block_after_minutes",
    10, number({.lo = 0, .hi = 1440, .text = true, .below_is_unreadable = true, .zero_is_unreadable = true})};
const Setting<std::string> block_behavior{"settings.block_behavior",
    "warn_first", one_of({"warn_first", "close_now", "never_close"})};
const Setting<int> block_warning_minutes{"settings.block_warning_minutes", 5, nearest({1, 2, 5, 10})};
const Setting<bool> block_wait_for_game_break{"settings.block_wait_for_game_break", true, switch_words()};
const Setting<int> block_wait_max_minutes{"settings.block_wait_max_minutes",
    45, whole({.lo = 1, .hi = 120, .text = true})};
const Setting<int> snooze_minutes{"settings.snooze_minutes", 5, whole({.lo = 1, .hi = 1440})};
const Setting<bool> encouragement_enabled{"settings.encouragement_enabled", true, truth()};
const Setting<std::string> ai_sensitivity{"settings.ai_sensitivity", "medium", text()};
const Setting<bool> quiet_checkin_enabled{"settings.quiet_checkin_enabled", true, only_bool()};
const Setting<double> quiet_checkin_hours{"settings.quiet_checkin_hours",
    3, number({.lo = 0, .hi = 168, .below_is_unreadable = true, .zero_is_unreadable = true})};
const Setting<bool> progressive_firmness_enabled{"settings.progressive_firmness_enabled", false, truth()};
const Setting<std::string> nudge_persona{"settings.nudge_persona", "default", text()};
const Setting<bool> auto_enforce_enabled{"settings.auto_enforce_enabled", false, truth()};
const Setting<int> auto_enforce_level{"settings.auto_enforce_level",
    2, whole({.lo = 1, .hi = 100, .zero_is_unreadable = true})};
const Setting<int> auto_enforce_reprieves_per_day{"settings.auto_enforce_reprieves_per_day",
    1, whole({.lo = -1, .hi = 1000, .text = true})};
const Setting<int> auto_enforce_reprieves_per_task{"settings.auto_enforce_reprieves_per_task",
    2, whole({.lo = -1, .hi = 1000, .text = true})};
const Setting<bool> smart_checkins{"settings.smart_checkins", true, truth()};
const Setting<int> browser_site_notice_minutes{"settings.browser_site_notice_minutes",
    20, whole({.lo = 1, .hi = 1440})};
const Setting<std::string> browser_nudge_presentation{"settings.browser_nudge_presentation", "escalate", text()};
const Setting<int> browser_nudge_escalate_seconds{"settings.browser_nudge_escalate_seconds",
    60, whole({.lo = 0, .hi = 3600})};
const Setting<bool> dnd_all{"settings.dnd_all", false, truth()};
const Setting<json> dnd_categories{"settings.dnd_categories", json::object(), any()};
const Setting<json> dnd_category_until{"settings.dnd_category_until", json::object(), any()};
const Setting<bool> contextual_nudges_enabled{"settings.contextual_nudges_enabled", true, truth()};
const Setting<std::string> checkin_frequency{"settings.checkin_frequency", "off", text()};
const Setting<bool> auto_quiet_in_call{"settings.auto_quiet_in_call", true, only_bool()};
const Setting<bool> suppress_when_fullscreen{"settings.suppress_when_fullscreen", false, truth()};
const Setting<bool> notifications_on_all_monitors{"settings.notifications_on_all_monitors", false,
    yes_words()};
const Setting<bool> screenshot_analysis{"settings.screenshot_analysis", true, truth()};
const Setting<json> screenshot_monitor{"settings.screenshot_monitor",
    "auto", any()};
const Setting<bool> vision_chat{"settings.vision_chat", true, truth(), InFreshFile, false};
const Setting<json> overlay_lock_seconds{"settings.overlay_lock_seconds", 0, any(), AddedByOwner};
const Setting<bool> hide_from_screen_capture{"settings.hide_from_screen_capture", false, truth()};
const Setting<std::string> privacy_mode{"settings.privacy_mode", "balanced", text()};
const Setting<bool> screenshot_analysis_enabled{"settings.screenshot_analysis_enabled", true, truth()};
const Setting<bool> cloud_screenshot_analysis_enabled{"settings.cloud_screenshot_analysis_enabled",
    true, truth(), InFreshFile, false};
const Setting<bool> store_screenshots{"settings.store_screenshots", false, truth()};
const Setting<bool> ask_before_cloud_screenshots{"settings.ask_before_cloud_screenshots", false, truth()};
const Setting<int> screenshot_max_dim_px{"settings.screenshot_max_dim_px",
    1024, whole({.lo = 1, .hi = 16384, .below_is_unreadable = true})};
const Setting<int> screenshot_jpeg_quality{"settings.screenshot_jpeg_quality",
    65, whole({.lo = 1, .hi = 100, .below_is_unreadable = true})};
const Setting<json> sensitive_app_exclusions{"settings.sensitive_app_exclusions", json::array(), any()};
const Setting<json> sensitive_title_keywords{"settings.sensitive_title_keywords", json::array(), any()};
const Setting<json> privacy_defaults_version{"settings._privacy_defaults_version",
    1, any()};
const Setting<std::string> adaptive_mode{"settings.adaptive_mode", "suggest", text()};
const Setting<std::string> ai_action_mode{"settings.ai_action_mode", "confirm", text()};
const Setting<bool> daily_reflection_enabled{"settings.daily_reflection_enabled", true, truth()};
const Setting<std::string> daily_reflection_time{"settings.daily_reflection_time", "21:00", text()};
const Setting<bool> compassion_mode_enabled{"settings.compassion_mode_enabled", true, truth()};
const Setting<bool> weekly_retrospective_enabled{"settings.weekly_retrospective_enabled", true, truth()};
const Setting<int> weekly_retrospective_weekday{"settings.weekly_retrospective_weekday",
    6, whole({.lo = 0, .hi = 6})};
const Setting<bool> rhythm_enabled{"settings.rhythm_enabled", true, truth()};
const Setting<int> rhythm_window_days{"settings.rhythm_window_days", 14, whole({.lo = 1, .hi = 365})};
const Setting<bool> local_ai_enabled{"settings.local_ai_enabled", false, truth()};
const Setting<std::string> local_ai_backend{"settings.local_ai_backend", "llamacpp", text()};
const Setting<std::string> local_ai_endpoint{"settings.local_ai_endpoint", "http://127.0.0.1:11434", text()};
const Setting<std::string> local_model_name{"settings.local_model_name", "", text()};
const Setting<std::string> local_vision_model_name{"settings.local_vision_model_name", "", text()};
const Setting<std::string> local_ai_last_error{"settings.local_ai_last_error", "", text()};
const Setting<bool> daily_summary_enabled{"settings.daily_summary_enabled", true, truth()};
const Setting<std::string> daily_summary_time{"settings.daily_summary_time", "21:00", text()};
const Setting<int> daily_focus_target_minutes{"settings.daily_focus_target_minutes",
    240, whole({.lo = 0, .hi = 1440})};
const Setting<bool> weekly_summary_enabled{"settings.weekly_summary_enabled", false, truth()};
const Setting<bool> calm_down_enabled{"settings.calm_down_enabled", true, truth()};
const Setting<int> calm_down_default_minutes{"settings.calm_down_default_minutes",
    30, whole({.lo = 1, .hi = 1440})};
const Setting<bool> calm_down_suggestion_enabled{"settings.calm_down_suggestion_enabled", true, truth()};
const Setting<int> calm_down_suggestion_threshold_minutes{"settings.calm_down_suggestion_threshold_minutes",
    25, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};
const Setting<int> calm_down_suggestion_cooldown_minutes{"settings.calm_down_suggestion_cooldown_minutes",
    180, whole({.lo = 0, .hi = 10080})};
const Setting<bool> cowork_enabled{"settings.cowork_enabled", true, truth()};
const Setting<bool> cowork_check_in_enabled{"settings.cowork_check_in_enabled", true, truth()};
const Setting<int> cowork_default_minutes{"settings.cowork_default_minutes", 50, whole({.lo = 1, .hi = 1440})};
const Setting<bool> cowork_suggestions_enabled{"settings.cowork_suggestions_enabled", false, truth()};
const Setting<int> cowork_suggestion_interval_minutes{"settings.cowork_suggestion_interval_minutes",
    5, whole({.lo = 1, .hi = 1440})};
const Setting<int> cowork_suggestion_max_per_session{"settings.cowork_suggestion_max_per_session",
    3, whole({.lo = 0, .hi = 1000})};
const Setting<bool> reminders_enabled{"settings.reminders_enabled", true, truth()};
const Setting<std::string> reminder_fire_mode{"settings.reminder_fire_mode", "capsule", text()};
const Setting<bool> reminder_auto_detect_enabled{"settings.reminder_auto_detect_enabled", true, truth()};
const Setting<int> reminder_default_prep_buffer_minutes{"settings.reminder_default_prep_buffer_minutes",
    5, whole({.lo = 0, .hi = 1440})};
const Setting<int> brain_dump_auto_archive_days{"settings.brain_dump_auto_archive_days",
    30, whole({.lo = 0, .hi = 3650})};
const Setting<bool> self_care_enabled{"settings.self_care_enabled", true, truth()};
const Setting<std::string> self_care_style{"settings.self_care_style", "overlay", text()};
const Setting<bool> self_care_posture_enabled{"settings.self_care_posture_enabled", true, truth()};
const Setting<int> self_care_posture_minutes{"settings.self_care_posture_minutes",
    60, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};
const Setting<bool> self_care_eyerest_enabled{"settings.self_care_eyerest_enabled", false, truth()};
const Setting<int> self_care_eyerest_minutes{"settings.self_care_eyerest_minutes",
    20, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};
const Setting<bool> self_care_water_enabled{"settings.self_care_water_enabled", false, truth()};
const Setting<int> self_care_water_minutes{"settings.self_care_water_minutes",
    90, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};
const Setting<std::string> theme{"settings.theme", "dark", text()};
const Setting<std::string> ui_palette{"settings.ui_palette", "teal", text()};
const Setting<std::string> ui_accent{"settings.ui_accent", "", text()};
const Setting<bool> start_on_windows_login{"settings.start_on_windows_login", true, truth()};
const Setting<std::string> startup_appearance{"settings.startup_appearance", "window", text()};
const Setting<bool> sounds_enabled{"settings.sounds_enabled", false, truth()};
const Setting<std::string> ui_scale{"settings.ui_scale", "normal", text()};
const Setting<bool> high_contrast{"settings.high_contrast", false, truth()};
const Setting<bool> reduce_motion{"settings.reduce_motion", false, truth()};
const Setting<bool> reopen_last_tab{"settings.reopen_last_tab", true, truth()};
const Setting<bool> readable_font{"settings.readable_font", false, truth()};
const Setting<std::string> voice_whisper_model{"settings.voice_whisper_model", "small.en", text()};
const Setting<std::string> voice_vocabulary{"settings.voice_vocabulary", "", text()};
const Setting<bool> voice_vocabulary_migrated{"settings.voice_vocabulary_migrated", false, truth()};
const Setting<std::string> voice_backend{"settings.voice_backend", "cloud", text()};
const Setting<bool> voice_auto_gain{"settings.voice_auto_gain", true, truth()};
const Setting<std::string> mic_device_name{"settings.mic_device_name", "", text(), AddedByOwner};
const Setting<json> mic_device_index{"settings.mic_device_index", nullptr, any(), AddedByOwner};
const Setting<bool> quick_capture_enabled{"settings.quick_capture_enabled", true, truth()};
const Setting<std::string> quick_capture_hotkey{"settings.quick_capture_hotkey", "<ctrl>+<alt>+a", text()};
const Setting<bool> quick_add_enabled{"settings.quick_add_enabled", true, truth()};
const Setting<std::string> quick_add_hotkey{"settings.quick_add_hotkey", "<ctrl>+<alt>+t", text()};
const Setting<bool> helm_enabled{"settings.helm_enabled", true, truth()};
const Setting<std::string> helm_hotkey{"settings.helm_hotkey", "<ctrl>+<alt>+h", text()};
const Setting<json> helm_offsets{"settings.helm_offsets", json::object(), mapping(), AddedByOwner};
// The teleprompter's section (core/teleprompter_settings.h).
const Setting<std::string> teleprompter_script{"teleprompter.script", "", text(), AddedByOwner};
const Setting<int> teleprompter_font_px{"teleprompter.font_px",
    30, whole({.lo = -1000000, .hi = 1000000, .zero_is_unreadable = true}), AddedByOwner};
const Setting<int> teleprompter_speed{"teleprompter.speed",
    5, whole({.lo = -1000000, .hi = 1000000, .zero_is_unreadable = true}), AddedByOwner};
const Setting<bool> teleprompter_speed_scale_v2{"teleprompter.speed_scale_v2", false, truth(), AddedByOwner};
const Setting<double> teleprompter_opacity{"teleprompter.opacity",
    0.92, number({.lo = -1e9, .hi = 1e9, .zero_is_unreadable = true}), AddedByOwner};
const Setting<bool> teleprompter_capture_hidden{"teleprompter.capture_hidden", true, truth(), AddedByOwner};
const Setting<std::string> teleprompter_reading_marker{"teleprompter.reading_marker",
    "words", one_of({"words", "bar", "off"}), AddedByOwner};
const Setting<bool> teleprompter_reading_guide{"teleprompter.reading_guide", false, truth(), AddedByOwner};
const Setting<bool> teleprompter_countdown{"teleprompter.countdown", true, truth(), AddedByOwner};
const Setting<json> teleprompter_geo{"teleprompter.geo", nullptr, any(), AddedByOwner};
const Setting<std::string> teleprompter_position{"teleprompter.position", "right", text(), AddedByOwner};
const Setting<bool> screenshot_assist_enabled{"settings.screenshot_assist_enabled", true, truth()};
const Setting<std::string> screenshot_assist_hotkey{"settings.screenshot_assist_hotkey",
    "<ctrl>+<alt>+s", text()};
const Setting<bool> clipboard_history_enabled{"settings.clipboard_history_enabled", true, truth()};
const Setting<std::string> clipboard_hotkey{"settings.clipboard_hotkey", "<ctrl>+<alt>+v", text()};
const Setting<bool> text_transform_enabled{"settings.text_transform_enabled", true, truth()};
const Setting<std::string> text_transform_hotkey{"settings.text_transform_hotkey", "<ctrl>+<alt>+x", text()};
const Setting<bool> write_into_field_enabled{"settings.write_into_field_enabled", true, truth()};
const Setting<std::string> write_field_hotkey{"settings.write_field_hotkey", "<ctrl>+<alt>+w", text()};
const Setting<bool> write_auto_insert{"settings.write_auto_insert", false, truth()};
const Setting<bool> rewrite_selection_enabled{"settings.rewrite_selection_enabled", true, truth()};
const Setting<std::string> rewrite_hotkey{"settings.rewrite_hotkey", "<ctrl>+<alt>+r", text()};
const Setting<bool> selection_actions_enabled{"settings.selection_actions_enabled", true, truth()};
const Setting<std::string> selection_actions_hotkey{"settings.selection_actions_hotkey",
    "<ctrl>+<alt>+g", text()};
// The selection actions' last instruction (core/selection_settings.h).
const Setting<std::string> last_selection_instruction{"settings.last_selection_instruction", "", text(),
    AddedByOwner};
const Setting<bool> smart_paste_enabled{"settings.smart_paste_enabled", true, truth()};
const Setting<std::string> smart_paste_hotkey{"settings.smart_paste_hotkey", "<ctrl>+<alt>+<shift>+v", text()};
const Setting<bool> snippets_enabled{"settings.snippets_enabled", true, truth()};
const Setting<std::string> snippet_picker_hotkey{"settings.snippet_picker_hotkey", "<ctrl>+<alt>+j", text()};
const Setting<bool> snippet_expansion_enabled{"settings.snippet_expansion_enabled", true, truth()};
const Setting<bool> dictation_anywhere_enabled{"settings.dictation_anywhere_enabled", true, truth()};
const Setting<std::string> dictation_hotkey{"settings.dictation_hotkey", DEFAULT_DICTATION_HOTKEY, text()};
const Setting<bool> dictation_hotkey_migrated{"settings._dictation_hotkey_migrated", false, only_bool()};
const Setting<std::string> quick_capture_mode{"settings.quick_capture_mode", "auto", text()};
const Setting<bool> quick_capture_polish{"settings.quick_capture_polish", true, truth()};
const Setting<std::string> dictation_style{"settings.dictation_style", "cleanup", text()};
const Setting<std::string> dictation_style_custom{"settings.dictation_style_custom", "", text()};
const Setting<bool> dictation_history_enabled{"settings.dictation_history_enabled", true, truth()};
const Setting<bool> quick_capture_smart_route{"settings.quick_capture_smart_route", true, truth()};
const Setting<bool> learning_reminders_enabled{"settings.learning_reminders_enabled", true, truth()};
const Setting<int> learning_reminder_cooldown_minutes{"settings.learning_reminder_cooldown_minutes",
    120, whole({.lo = 0, .hi = 10080})};
const Setting<int> learning_reminder_min_due{"settings.learning_reminder_min_due",
    3, whole({.lo = 0, .hi = 10000})};
const Setting<bool> learning_ambient_enabled{"settings.learning_ambient_enabled", false, truth()};
const Setting<std::string> learning_ambient_style{"settings.learning_ambient_style", "overlay", text()};
const Setting<std::string> learning_ambient_corner{"settings.learning_ambient_corner", "top_right", text()};
const Setting<int> learning_ambient_interval_minutes{"settings.learning_ambient_interval_minutes",
    20, whole({.lo = 0, .hi = 1440})};
const Setting<std::string> learning_ambient_active_start{"settings.learning_ambient_active_start",
    "09:00", text()};
const Setting<std::string> learning_ambient_active_end{"settings.learning_ambient_active_end", "17:00", text()};
const Setting<int> learning_ambient_daily_cap{"settings.learning_ambient_daily_cap",
    30, whole({.lo = 0, .hi = 500})};
const Setting<bool> learning_ambient_pause_in_cowork{"settings.learning_ambient_pause_in_cowork", true, truth()};
const Setting<bool> learning_ambient_only_when_active{"settings.learning_ambient_only_when_active",
    true, truth()};
const Setting<json> learning_ambient_decks{"settings.learning_ambient_decks", json::array(), any()};
const Setting<int> learning_new_per_day{"settings.learning_new_per_day", 20, whole({.lo = 0, .hi = 999})};
const Setting<int> learning_max_reviews_per_day{"settings.learning_max_reviews_per_day",
    200, whole({.lo = 0, .hi = 9999})};
const Setting<bool> usage_analytics_opt_in{"settings.usage_analytics_opt_in", false, truth()};
const Setting<bool> share_os_opt_in{"settings.share_os_opt_in", false, truth()};
const Setting<std::string> usage_install_id{"settings.usage_install_id", "", text()};
const Setting<bool> dev_mode{"settings.dev_mode", false, truth()};
const Setting<int> low_disk_warn_mb{"settings.low_disk_warn_mb",
    200, whole({.lo = -1, .hi = 1048576})};
const Setting<bool> encrypted_backup_enabled{"settings.encrypted_backup_enabled", false, truth()};
const Setting<std::string> encrypted_backup_frequency{"settings.encrypted_backup_frequency", "weekly", text()};
// 0 or below reads as the default: a keep of 0 must never prune to one.
const Setting<int> encrypted_backup_keep{"settings.encrypted_backup_keep", 5,
    whole({.lo = 1, .hi = 1000, .below_is_unreadable = true})};
const Setting<std::string> encrypted_backup_dir{"settings.encrypted_backup_dir", "", text()};
const Setting<bool> mcp_server_enabled{"settings.mcp_server_enabled", false, truth()};
const Setting<int> mcp_port{"settings.mcp_port",
    8377, whole({.lo = 1024, .hi = 65535, .below_is_unreadable = true})};
const Setting<std::string> review_listing_url{"settings.review_listing_url",
    "https://orvane.app/reviews", text()};
const Setting<bool> cloud_sync_enabled{"settings.cloud_sync_enabled", false, truth()};
const Setting<bool> chat_widget_enabled{"chat_widget.enabled", true, truth()};
const Setting<bool> chat_widget_checkins_enabled{"chat_widget.checkins_enabled", false, truth()};
const Setting<int> chat_widget_checkin_interval_minutes{"chat_widget.checkin_interval_minutes",
    30, whole({.lo = 1, .hi = 1440})};
const Setting<std::string> chat_widget_start_time{"chat_widget.start_time", "09:00", text()};
const Setting<std::string> chat_widget_end_time{"chat_widget.end_time", "21:00", text()};
const Setting<json> chat_widget_days{"chat_widget.days",
    json::array({"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"}), any()};
const Setting<std::string> chat_widget_mode{"chat_widget.mode", "floating", text()};
const Setting<std::string> chat_widget_position{"chat_widget.position", "right", text()};
const Setting<bool> chat_widget_always_on_top{"chat_widget.always_on_top", true, truth()};
const Setting<bool> chat_widget_show_on_startup{"chat_widget.show_on_startup", true, truth()};
const Setting<json> chat_widget_bubble_x{"chat_widget.bubble_x",
    nullptr, any()};
const Setting<json> chat_widget_bubble_y{"chat_widget.bubble_y", nullptr, any()};
const Setting<json> apps_block_windows{"apps.block_windows", json::object(), any(), AddedByOwner};
const Setting<json> apps_moderate_windows{"apps.moderate_windows", json::object(), any(), AddedByOwner};
const Setting<json> apps_fullscreen_only{"apps.fullscreen_only", json::array(), any(), AddedByOwner};
const Setting<json> apps_labels{"apps.labels", json::object(), any(), AddedByOwner};
const Setting<json> window_geometry{"settings.window_geometry", nullptr, any(), AddedByOwner};
const Setting<json> websites_block_windows{"websites.block_windows", json::object(), any(), AddedByOwner};
const Setting<json> categories_blocked{"categories.blocked", json::array(), any(), AddedByOwner};
const Setting<json> categories_block_windows{"categories.block_windows", json::object(), any(), AddedByOwner};
const Setting<json> never_block_apps{"never_block.apps", json::array(), any(), AddedByOwner};
const Setting<json> never_block_websites{"never_block.websites", json::array(), any(), AddedByOwner};
const Setting<std::string> account_email{"account_email", "", text(), AddedByOwner};
const Setting<std::string> session_token_fallback{"_session_token_fallback", "", text(), AddedByOwner | Secret};
const Setting<bool> encrypt_local_data{"settings.encrypt_local_data", false, truth(), AddedByOwner};
const Setting<double> min_seconds_between_nudges{"settings.min_seconds_between_nudges",
    45, number({.lo = 0, .hi = 86400}), AddedByOwner};
const Setting<bool> immersion_aware_nudges{"settings.immersion_aware_nudges", true, truth(), AddedByOwner};
const Setting<json> immersive_apps{"settings.immersive_apps", json::array(), any(), AddedByOwner};
const Setting<double> immersion_break_idle_seconds{"settings.immersion_break_idle_seconds",
    2.5, number({.lo = 0, .hi = 3600}), AddedByOwner};
const Setting<double> immersion_max_hold_seconds{"settings.immersion_max_hold_seconds",
    600, number({.lo = 0, .hi = 86400}), AddedByOwner};
const Setting<double> intentional_hold_minutes{"settings.intentional_hold_minutes",
    15, number({.lo = 1, .hi = 240, .zero_is_unreadable = true}), AddedByOwner};
const Setting<json> triggered_nudges{"settings.triggered_nudges", json::array(), any(), AddedByOwner};
const Setting<std::string> default_show_as{"settings.default_show_as", "", text(), AddedByOwner};
const Setting<std::string> default_nudge_style{"settings.default_nudge_style", "", text(), AddedByOwner};
const Setting<bool> privacy_migrated_from_vision_chat{"settings._privacy_migrated_from_vision_chat",
    false, truth(), AddedByOwner};
const Setting<std::string> done_for_day{"state.done_for_day", "", text(), AddedByOwner};
const Setting<std::string> day_started_on{"state.day_started_on", "", text(), AddedByOwner};
const Setting<bool> vision_invite_pending{"state.vision_invite_pending", false, truth(), AddedByOwner};
const Setting<bool> tray_notice_shown{"state.tray_notice_shown", false, truth(), AddedByOwner};
const Setting<json> tab_help_seen{"state.tab_help_seen", json::array(), list(), AddedByOwner};
const Setting<bool> sidebar_folded{"state.sidebar_folded", false, truth(), AddedByOwner};
const Setting<json> last_tab{"state.last_tab", nullptr, any(), AddedByOwner};
const Setting<json> last_tab_category{"state.last_tab_category", nullptr, any(), AddedByOwner};
const Setting<json> last_tab_index{"state.last_tab_index", nullptr, any(), AddedByOwner};
const Setting<json> local_clients{"state.local_clients", json::array(), list(), AddedByOwner};
const Setting<bool> local_clients_migrated{"state.local_clients_migrated", false, truth(), AddedByOwner};
const Setting<json> secrets_not_kept{"state.secrets_not_kept", json::array(), list(), AddedByOwner};
const Setting<std::string> mcp_token{"state.mcp_token", "", text(), AddedByOwner | Secret};
const Setting<json> pairing_denied{"state.pairing_denied", json::object(), mapping(), AddedByOwner};
const Setting<json> firmness_history{"state.firmness_history", json::object(), mapping(), AddedByOwner};
const Setting<json> enforce_reprieve_log{"state.enforce_reprieve_log", nullptr, any(), AddedByOwner};
const Setting<double> quiet_streak_started_at{"state.quiet_streak_started_at",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
const Setting<double> quiet_streak_last_tick{"state.quiet_streak_last_tick",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
const Setting<double> quiet_checkin_asked_at{"state.quiet_checkin_asked_at",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
const Setting<double> quiet_checkin_declined_at{"state.quiet_checkin_declined_at",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
const Setting<double> review_ask_at{"state.review_ask_at", 0, number({.lo = -1e11, .hi = 1e11, .text = true}),
    AddedByOwner};
const Setting<double> review_ask_snoozed_until{"state.review_ask_snoozed_until",
    0, number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
const Setting<bool> review_ask_never{"state.review_ask_never", false, truth(), AddedByOwner};
const Setting<double> phone_app_intro_at{"state.phone_app_intro_at",
    0, number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
const Setting<double> heard_from_sent_at{"state.heard_from_sent_at",
    0, number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
const Setting<bool> away_active{"state.away_active", false, truth(), AddedByOwner};
const Setting<json> self_care_breaks{"state.self_care_breaks", json::object(), mapping(), AddedByOwner};

}  // namespace orvane::settings
