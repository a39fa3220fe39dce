// Every entry of config.json, once: its key path, C++ type, default, how a
// stored value is read (clamps, wrong kinds, NaN), whether a fresh file
// writes it and whether it is secret.
//
// Code reads and writes a setting through its typed handle:
//     settings::check_interval_seconds.get(config)      -> double, clamped
//     settings::pause_reason.set(config, "");
// and never names a setting by a string of its own.  The default tree a
// fresh config.json is written from is built from this list, in its order,
// so a default lives here and nowhere else.
//
// Generic callers (a settings page, the agent tools) walk all() or look one
// up with find("settings.check_interval_seconds") and use the JSON forms.
//
// How a stored value is read: a missing key reads as the setting's fallback
// (its default unless the entry names another, e.g. privacy switches that
// fail closed); a stored value goes through the entry's normaliser, and a
// value the normaliser cannot use reads as the fallback too.  set() stores a
// value in the form a read gives back (clamped), so what is written is what
// will be read.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json.h"
#include "core/numbers.h"

namespace orvane {

class ConfigManager;

// Current default of the dictation chord (its earlier default moves here once).
inline constexpr const char* DEFAULT_DICTATION_HOTKEY = "<ctrl>+<shift>+<cmd>";

namespace settings {

// Where an entry shows up.
enum Flags : unsigned {
    AddedByOwner = 0,      // absent from a fresh file; its owner writes it first
    InFreshFile = 1u << 0, // written by a fresh config.json, merged in at every load
    Secret = 1u << 1,      // holds credential material: never shown, logged or exported in clear
};

// What every entry answers, whatever its type.
class Entry {
public:
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    virtual ~Entry() = default;

    std::string_view path() const { return path_; }        // "settings.check_interval_seconds"
    std::string_view section() const { return section_; }  // "settings"; empty for a top-level entry
    std::string_view key() const { return key_; }          // "check_interval_seconds"
    bool in_fresh_file() const { return (flags_ & InFreshFile) != 0; }
    bool secret() const { return (flags_ & Secret) != 0; }

    virtual std::string_view type_name() const = 0;  // "bool", "int", "number", "text" or "json"
    virtual json default_json() const = 0;
    // The value as this entry reads it, in JSON form.
    virtual json get_json(const ConfigManager& config) const = 0;
    // Normalises and stores a value given in JSON form; false (nothing
    // stored) when the value cannot be read as this entry's type.
    virtual bool set_json(ConfigManager& config, const json& value) const = 0;

    // Whether the key is in the tree at all.
    bool is_stored(const ConfigManager& config) const { return !stored(config).is_discarded(); }
    // Takes the key out of a whole tree (inside ConfigManager::update).
    void erase_in(json& tree) const;

protected:
    Entry(std::string_view path, unsigned flags);

    // The stored value, or a discarded value when the key is missing.
    json stored(const ConfigManager& config) const;
    const json* find_in(const json& tree) const;
    void store(ConfigManager& config, json value) const;
    // Writes into a whole tree (inside ConfigManager::update), creating the
    // section when it is missing; false when the section is not a mapping.
    bool put_in(json& tree, json value) const;

private:
    std::string_view path_, section_, key_;
    unsigned flags_;
};

// Every entry in the order a fresh config.json writes them.
const std::vector<const Entry*>& all();
// The entry at a key path ("settings.mcp_port", "api_key"); null when none.
const Entry* find(std::string_view path);

// Reads a stored value as T; nothing when it cannot be used.
template <class T>
using Normaliser = std::function<std::optional<T>(const json& stored)>;

template <class T>
class Setting final : public Entry {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, double> ||
                      std::is_same_v<T, std::string> || std::is_same_v<T, json>,
                  "a setting is a bool, an int, a double, a text or JSON");

public:
    // `unreadable`: what a missing or unusable value reads as, when that
    // must differ from the default.
    Setting(std::string_view path, T def, Normaliser<T> normaliser, unsigned flags = InFreshFile,
            std::optional<T> unreadable = std::nullopt)
        : Entry(path, flags),
          def_(std::move(def)),
          fallback_(unreadable ? std::move(*unreadable) : def_),
          norm_(std::move(normaliser)) {}

    const T& default_value() const { return def_; }
    const T& fallback() const { return fallback_; }

    // A stored value as this setting reads it (a discarded value: missing).
    T normalise(const json& stored) const {
        if (stored.is_discarded()) return fallback_;
        std::optional<T> v = norm_(stored);
        return v ? std::move(*v) : fallback_;
    }

    T get(const ConfigManager& config) const { return normalise(stored(config)); }
    // Stores v as a read would give it back, then saves.  Throws
    // std::runtime_error when the section is not a mapping (nothing saved).
    void set(ConfigManager& config, const T& v) const { store(config, to_json(normalise(to_json(v)))); }

    // The same over a whole tree, for code inside ConfigManager::update.
    T read(const json& tree) const {
        const json* v = find_in(tree);
        return v ? normalise(*v) : fallback_;
    }
    // The same with what a missing key reads as given (the one-time
    // migrations have rules of their own for a missing key).
    T read(const json& tree, const T& if_missing) const {
        const json* v = find_in(tree);
        return v ? normalise(*v) : if_missing;
    }
    bool put(json& tree, const T& v) const { return put_in(tree, to_json(normalise(to_json(v)))); }

    std::string_view type_name() const override {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, int>) return "int";
        else if constexpr (std::is_same_v<T, double>) return "number";
        else if constexpr (std::is_same_v<T, std::string>) return "text";
        else return "json";
    }
    json default_json() const override { return to_json(def_); }
    json get_json(const ConfigManager& config) const override { return to_json(get(config)); }
    bool set_json(ConfigManager& config, const json& value) const override {
        if (!norm_(value)) return false;
        store(config, to_json(normalise(value)));
        return true;
    }

private:
    static json to_json(const T& v) {
        if constexpr (std::is_same_v<T, double>) return number_json(v);
        else return json(v);
    }

    T def_;
    T fallback_;
    Normaliser<T> norm_;
};

// ------------------------------------------------------------ normalisers

// Python truth of whatever is stored (null, 0, "", [] and {} are false).
Normaliser<bool> truth();
// Only a stored true or false counts; anything else reads as the fallback.
Normaliser<bool> only_bool();
// A switch that may have been written as a word: "false", "off", "no", "0"
// and "" are off, other text on; null reads as the fallback; other kinds by
// their truth.
Normaliser<bool> switch_words();
// A text is true only when it says so ("true", "on", "yes", "1"); other
// values as truth().
Normaliser<bool> yes_words();

// A number held to [lo, hi].  NaN never passes; infinities take the
// nearer end.
struct Range {
    double lo;
    double hi;
    bool text = false;             // a text holding one number reads as it ("7.5")
    bool below_is_unreadable = false;  // below lo reads as the fallback instead of lo
    bool zero_is_unreadable = false;   // exactly 0 reads as the fallback
};
Normaliser<double> number(Range r);
// The same truncated to a whole number (through to_whole).
Normaliser<int> whole(Range r);
// A positive number (or numeric text) moved to the nearest of `choices`,
// a tie going to the smaller one.
Normaliser<int> nearest(std::vector<int> choices);

// Text as stored; another kind is unusable.
Normaliser<std::string> text();
// One of `choices`, compared trimmed and lower-cased; anything else unusable.
Normaliser<std::string> one_of(std::vector<std::string> choices);

// Structured values: any JSON, only an array, only a mapping.
Normaliser<json> any();
Normaliser<json> list();
Normaliser<json> mapping();

// ------------------------------------------------------------ the entries
//
// One line adds a setting.  Order matters for entries written by a fresh
// file: it is the order of config.json.

// Top-level entries.
inline const Setting<std::string> api_key{"api_key", "", text(), InFreshFile | Secret};  // only ever emptied
inline const Setting<std::string> auth_mode{"auth_mode", "hosted", text()};
inline const Setting<std::string> zuveve_backend_url{"zuveve_backend_url", "", text()};  // empty: built-in address
// The hosted backend and the older proxy's shared key: settings so an install
// can point elsewhere; empty or blank reads as the built-in value.
inline const Setting<std::string> hosted_backend_url{"hosted_backend_url", "https://zuveve-backend.orvane.app", text(),
    AddedByOwner};
inline const Setting<std::string> legacy_proxy_key{"legacy_proxy_key", "orvane-legacy-proxy", text(),
    AddedByOwner | Secret};
// Local client tokens kept in plain text only while the credential store
// refuses them (client id -> token).
inline const Setting<json> local_client_tokens{"local_client_tokens", json::object(), mapping(),
    AddedByOwner | Secret};
inline const Setting<std::string> goals{"goals", "", text()};
inline const Setting<json> apps_blocked{"apps.blocked", json::array(), any()};
inline const Setting<json> apps_moderated{"apps.moderated", json::array(), any()};
inline const Setting<json> apps_thresholds{"apps.thresholds", json::object(), any()};
inline const Setting<json> websites_blocked{"websites.blocked", json::array(), any()};
inline const Setting<json> websites_moderated{"websites.moderated", json::array(), any()};
inline const Setting<json> schedules{"schedules", json::array(), any()};

// settings: Monitoring and tracking.
inline const Setting<double> check_interval_seconds{"settings.check_interval_seconds",
    10, number({.lo = 1, .hi = 3600})};
inline const Setting<bool> store_activity_summaries{"settings.store_activity_summaries", true, truth()};
inline const Setting<bool> churn_detection_enabled{"settings.churn_detection_enabled", true, truth()};
inline const Setting<bool> active_app_tracking_enabled{"settings.active_app_tracking_enabled", true, truth()};
inline const Setting<bool> window_title_tracking_enabled{"settings.window_title_tracking_enabled", true, truth()};
inline const Setting<bool> idle_tracking_enabled{"settings.idle_tracking_enabled", true, truth()};
inline const Setting<double> idle_threshold_seconds{"settings.idle_threshold_seconds",
    300, number({.lo = 1, .hi = 86400, .text = true})};
inline const Setting<bool> monitoring_paused{"settings.monitoring_paused", false, truth()};
inline const Setting<double> pause_until{"settings.pause_until", 0, number({.lo = 0, .hi = 1e11})};  // epoch seconds
inline const Setting<std::string> pause_reason{"settings.pause_reason", "", text()};
inline const Setting<bool> friction_prompts_enabled{"settings.friction_prompts_enabled", true, truth()};

// settings: Limits and blocks.
inline const Setting<double> warn_after_minutes{"settings.warn_after_minutes",
    5, number({.lo = 0, .hi = 1440, .text = true, .below_is_unreadable = true, .zero_is_unreadable = true})};
inline const Setting<double> hard_block_after_minutes{"settings.hard_block_after_minutes",
    10, number({.lo = 0, .hi = 1440, .text = true, .below_is_unreadable = true, .zero_is_unreadable = true})};
inline const Setting<std::string> block_behavior{"settings.block_behavior",
    "warn_first", one_of({"warn_first", "close_now", "never_close"})};
inline const Setting<int> block_warning_minutes{"settings.block_warning_minutes", 5, nearest({1, 2, 5, 10})};
inline const Setting<bool> block_wait_for_game_break{"settings.block_wait_for_game_break", true, switch_words()};
inline const Setting<int> block_wait_max_minutes{"settings.block_wait_max_minutes",
    45, whole({.lo = 1, .hi = 120, .text = true})};
inline const Setting<int> snooze_minutes{"settings.snooze_minutes", 5, whole({.lo = 1, .hi = 1440})};

// settings: Nudges, check-ins, firmness and quiet.
inline const Setting<bool> encouragement_enabled{"settings.encouragement_enabled", true, truth()};
inline const Setting<std::string> ai_sensitivity{"settings.ai_sensitivity", "medium", text()};
inline const Setting<bool> quiet_checkin_enabled{"settings.quiet_checkin_enabled", true, only_bool()};
inline const Setting<double> quiet_checkin_hours{"settings.quiet_checkin_hours",
    3, number({.lo = 0, .hi = 168, .below_is_unreadable = true, .zero_is_unreadable = true})};
inline const Setting<bool> progressive_firmness_enabled{"settings.progressive_firmness_enabled", false, truth()};
inline const Setting<std::string> nudge_persona{"settings.nudge_persona", "default", text()};
inline const Setting<bool> auto_enforce_enabled{"settings.auto_enforce_enabled", false, truth()};
inline const Setting<int> auto_enforce_level{"settings.auto_enforce_level",
    2, whole({.lo = 1, .hi = 100, .zero_is_unreadable = true})};
inline const Setting<int> auto_enforce_reprieves_per_day{"settings.auto_enforce_reprieves_per_day",
    1, whole({.lo = -1, .hi = 1000, .text = true})};  // below 0: every time
inline const Setting<int> auto_enforce_reprieves_per_task{"settings.auto_enforce_reprieves_per_task",
    2, whole({.lo = -1, .hi = 1000, .text = true})};  // 0 or less: no cap of its own
inline const Setting<bool> smart_checkins{"settings.smart_checkins", true, truth()};
inline const Setting<int> browser_site_notice_minutes{"settings.browser_site_notice_minutes",
    20, whole({.lo = 1, .hi = 1440})};
inline const Setting<std::string> browser_nudge_presentation{"settings.browser_nudge_presentation", "escalate", text()};
inline const Setting<int> browser_nudge_escalate_seconds{"settings.browser_nudge_escalate_seconds",
    60, whole({.lo = 0, .hi = 3600})};
inline const Setting<bool> dnd_all{"settings.dnd_all", false, truth()};
inline const Setting<json> dnd_categories{"settings.dnd_categories", json::object(), any()};
inline const Setting<json> dnd_category_until{"settings.dnd_category_until", json::object(), any()};
inline const Setting<bool> contextual_nudges_enabled{"settings.contextual_nudges_enabled", true, truth()};
inline const Setting<std::string> checkin_frequency{"settings.checkin_frequency", "off", text()};
inline const Setting<bool> auto_quiet_in_call{"settings.auto_quiet_in_call", true, only_bool()};
inline const Setting<bool> suppress_when_fullscreen{"settings.suppress_when_fullscreen", false, truth()};
inline const Setting<bool> notifications_on_all_monitors{"settings.notifications_on_all_monitors", false,
    yes_words()};

// settings: Privacy and screenshots.  The cloud switches fail closed: a
// value that cannot be read sends nothing.
inline const Setting<bool> screenshot_analysis{"settings.screenshot_analysis", true, truth()};
inline const Setting<json> screenshot_monitor{"settings.screenshot_monitor",
    "auto", any()};  // "auto" or a monitor number
inline const Setting<bool> vision_chat{"settings.vision_chat", true, truth(), InFreshFile, false};
// The sticky lock of every nudge card whose request carries none (whole
// seconds; the card clamps it to 0..300, and what cannot be read counts as 0).
inline const Setting<json> overlay_lock_seconds{"settings.overlay_lock_seconds", 0, any(), AddedByOwner};
inline const Setting<bool> hide_from_screen_capture{"settings.hide_from_screen_capture", false, truth()};
inline const Setting<std::string> privacy_mode{"settings.privacy_mode", "balanced", text()};
inline const Setting<bool> screenshot_analysis_enabled{"settings.screenshot_analysis_enabled", true, truth()};
inline const Setting<bool> cloud_screenshot_analysis_enabled{"settings.cloud_screenshot_analysis_enabled",
    true, truth(), InFreshFile, false};
inline const Setting<bool> store_screenshots{"settings.store_screenshots", false, truth()};
inline const Setting<bool> ask_before_cloud_screenshots{"settings.ask_before_cloud_screenshots", false, truth()};
inline const Setting<int> screenshot_max_dim_px{"settings.screenshot_max_dim_px",
    1024, whole({.lo = 1, .hi = 16384, .below_is_unreadable = true})};
inline const Setting<int> screenshot_jpeg_quality{"settings.screenshot_jpeg_quality",
    65, whole({.lo = 1, .hi = 100, .below_is_unreadable = true})};
inline const Setting<json> sensitive_app_exclusions{"settings.sensitive_app_exclusions", json::array(), any()};
inline const Setting<json> sensitive_title_keywords{"settings.sensitive_title_keywords", json::array(), any()};
inline const Setting<json> privacy_defaults_version{"settings._privacy_defaults_version",
    1, any()};  // read by the config migration

// settings: AI behaviour, local models, reflection and rhythm.
inline const Setting<std::string> adaptive_mode{"settings.adaptive_mode", "suggest", text()};
inline const Setting<std::string> ai_action_mode{"settings.ai_action_mode", "confirm", text()};
inline const Setting<bool> daily_reflection_enabled{"settings.daily_reflection_enabled", true, truth()};
inline const Setting<std::string> daily_reflection_time{"settings.daily_reflection_time", "21:00", text()};
inline const Setting<bool> compassion_mode_enabled{"settings.compassion_mode_enabled", true, truth()};
inline const Setting<bool> weekly_retrospective_enabled{"settings.weekly_retrospective_enabled", true, truth()};
inline const Setting<int> weekly_retrospective_weekday{"settings.weekly_retrospective_weekday",
    6, whole({.lo = 0, .hi = 6})};
inline const Setting<bool> rhythm_enabled{"settings.rhythm_enabled", true, truth()};
inline const Setting<int> rhythm_window_days{"settings.rhythm_window_days", 14, whole({.lo = 1, .hi = 365})};
inline const Setting<bool> local_ai_enabled{"settings.local_ai_enabled", false, truth()};
inline const Setting<std::string> local_ai_backend{"settings.local_ai_backend", "llamacpp", text()};
inline const Setting<std::string> local_ai_endpoint{"settings.local_ai_endpoint", "http://127.0.0.1:11434", text()};
inline const Setting<std::string> local_model_name{"settings.local_model_name", "", text()};
inline const Setting<std::string> local_vision_model_name{"settings.local_vision_model_name", "", text()};
inline const Setting<std::string> local_ai_last_error{"settings.local_ai_last_error", "", text()};

// settings: Summaries, calm-down and co-working.
inline const Setting<bool> daily_summary_enabled{"settings.daily_summary_enabled", true, truth()};
inline const Setting<std::string> daily_summary_time{"settings.daily_summary_time", "21:00", text()};
inline const Setting<int> daily_focus_target_minutes{"settings.daily_focus_target_minutes",
    240, whole({.lo = 0, .hi = 1440})};
inline const Setting<bool> weekly_summary_enabled{"settings.weekly_summary_enabled", false, truth()};
inline const Setting<bool> calm_down_enabled{"settings.calm_down_enabled", true, truth()};
inline const Setting<int> calm_down_default_minutes{"settings.calm_down_default_minutes",
    30, whole({.lo = 1, .hi = 1440})};
inline const Setting<bool> calm_down_suggestion_enabled{"settings.calm_down_suggestion_enabled", true, truth()};
inline const Setting<int> calm_down_suggestion_threshold_minutes{"settings.calm_down_suggestion_threshold_minutes",
    25, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};  // 0 would offer on every tick
inline const Setting<int> calm_down_suggestion_cooldown_minutes{"settings.calm_down_suggestion_cooldown_minutes",
    180, whole({.lo = 0, .hi = 10080})};
inline const Setting<bool> cowork_enabled{"settings.cowork_enabled", true, truth()};
inline const Setting<bool> cowork_check_in_enabled{"settings.cowork_check_in_enabled", true, truth()};
inline const Setting<int> cowork_default_minutes{"settings.cowork_default_minutes", 50, whole({.lo = 1, .hi = 1440})};
inline const Setting<bool> cowork_suggestions_enabled{"settings.cowork_suggestions_enabled", false, truth()};
inline const Setting<int> cowork_suggestion_interval_minutes{"settings.cowork_suggestion_interval_minutes",
    5, whole({.lo = 1, .hi = 1440})};
inline const Setting<int> cowork_suggestion_max_per_session{"settings.cowork_suggestion_max_per_session",
    3, whole({.lo = 0, .hi = 1000})};

// settings: Self-care, reminders and brain dump.
inline const Setting<bool> reminders_enabled{"settings.reminders_enabled", true, truth()};
inline const Setting<std::string> reminder_fire_mode{"settings.reminder_fire_mode", "capsule", text()};
inline const Setting<bool> reminder_auto_detect_enabled{"settings.reminder_auto_detect_enabled", true, truth()};
inline const Setting<int> reminder_default_prep_buffer_minutes{"settings.reminder_default_prep_buffer_minutes",
    5, whole({.lo = 0, .hi = 1440})};
inline const Setting<int> brain_dump_auto_archive_days{"settings.brain_dump_auto_archive_days",
    30, whole({.lo = 0, .hi = 3650})};  // 0: off
inline const Setting<bool> self_care_enabled{"settings.self_care_enabled", true, truth()};
inline const Setting<std::string> self_care_style{"settings.self_care_style", "overlay", text()};
inline const Setting<bool> self_care_posture_enabled{"settings.self_care_posture_enabled", true, truth()};
inline const Setting<int> self_care_posture_minutes{"settings.self_care_posture_minutes",
    60, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};  // 0 would remind on every tick
inline const Setting<bool> self_care_eyerest_enabled{"settings.self_care_eyerest_enabled", false, truth()};
inline const Setting<int> self_care_eyerest_minutes{"settings.self_care_eyerest_minutes",
    20, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};
inline const Setting<bool> self_care_water_enabled{"settings.self_care_water_enabled", false, truth()};
inline const Setting<int> self_care_water_minutes{"settings.self_care_water_minutes",
    90, whole({.lo = 1, .hi = 1440, .below_is_unreadable = true})};

// settings: Appearance and start-up.
inline const Setting<std::string> theme{"settings.theme", "dark", text()};
inline const Setting<std::string> ui_palette{"settings.ui_palette", "teal", text()};
inline const Setting<std::string> ui_accent{"settings.ui_accent", "", text()};
inline const Setting<bool> start_on_windows_login{"settings.start_on_windows_login", true, truth()};
inline const Setting<std::string> startup_appearance{"settings.startup_appearance", "window", text()};
inline const Setting<bool> sounds_enabled{"settings.sounds_enabled", false, truth()};
inline const Setting<std::string> ui_scale{"settings.ui_scale", "normal", text()};
inline const Setting<bool> high_contrast{"settings.high_contrast", false, truth()};
inline const Setting<bool> reduce_motion{"settings.reduce_motion", false, truth()};
inline const Setting<bool> reopen_last_tab{"settings.reopen_last_tab", true, truth()};
inline const Setting<bool> readable_font{"settings.readable_font", false, truth()};

// settings: Anywhere tools, hotkeys and dictation.
inline const Setting<std::string> voice_whisper_model{"settings.voice_whisper_model", "small.en", text()};
inline const Setting<std::string> voice_vocabulary{"settings.voice_vocabulary", "", text()};
inline const Setting<bool> voice_vocabulary_migrated{"settings.voice_vocabulary_migrated", false, truth()};
inline const Setting<std::string> voice_backend{"settings.voice_backend", "cloud", text()};
inline const Setting<bool> voice_auto_gain{"settings.voice_auto_gain", true, truth()};
inline const Setting<bool> quick_capture_enabled{"settings.quick_capture_enabled", true, truth()};
inline const Setting<std::string> quick_capture_hotkey{"settings.quick_capture_hotkey", "<ctrl>+<alt>+a", text()};
inline const Setting<bool> quick_add_enabled{"settings.quick_add_enabled", true, truth()};
inline const Setting<std::string> quick_add_hotkey{"settings.quick_add_hotkey", "<ctrl>+<alt>+t", text()};
inline const Setting<bool> helm_enabled{"settings.helm_enabled", true, truth()};
inline const Setting<std::string> helm_hotkey{"settings.helm_hotkey", "<ctrl>+<alt>+h", text()};
inline const Setting<bool> screenshot_assist_enabled{"settings.screenshot_assist_enabled", true, truth()};
inline const Setting<std::string> screenshot_assist_hotkey{"settings.screenshot_assist_hotkey",
    "<ctrl>+<alt>+s", text()};
inline const Setting<bool> clipboard_history_enabled{"settings.clipboard_history_enabled", true, truth()};
inline const Setting<std::string> clipboard_hotkey{"settings.clipboard_hotkey", "<ctrl>+<alt>+v", text()};
inline const Setting<bool> text_transform_enabled{"settings.text_transform_enabled", true, truth()};
inline const Setting<std::string> text_transform_hotkey{"settings.text_transform_hotkey", "<ctrl>+<alt>+x", text()};
inline const Setting<bool> write_into_field_enabled{"settings.write_into_field_enabled", true, truth()};
inline const Setting<std::string> write_field_hotkey{"settings.write_field_hotkey", "<ctrl>+<alt>+w", text()};
inline const Setting<bool> write_auto_insert{"settings.write_auto_insert", false, truth()};
inline const Setting<bool> rewrite_selection_enabled{"settings.rewrite_selection_enabled", true, truth()};
inline const Setting<std::string> rewrite_hotkey{"settings.rewrite_hotkey", "<ctrl>+<alt>+r", text()};
inline const Setting<bool> selection_actions_enabled{"settings.selection_actions_enabled", true, truth()};
inline const Setting<std::string> selection_actions_hotkey{"settings.selection_actions_hotkey",
    "<ctrl>+<alt>+g", text()};
inline const Setting<bool> smart_paste_enabled{"settings.smart_paste_enabled", true, truth()};
inline const Setting<std::string> smart_paste_hotkey{"settings.smart_paste_hotkey", "<ctrl>+<alt>+<shift>+v", text()};
inline const Setting<bool> snippets_enabled{"settings.snippets_enabled", true, truth()};
inline const Setting<std::string> snippet_picker_hotkey{"settings.snippet_picker_hotkey", "<ctrl>+<alt>+j", text()};
inline const Setting<bool> snippet_expansion_enabled{"settings.snippet_expansion_enabled", true, truth()};
inline const Setting<bool> dictation_anywhere_enabled{"settings.dictation_anywhere_enabled", true, truth()};
inline const Setting<std::string> dictation_hotkey{"settings.dictation_hotkey", DEFAULT_DICTATION_HOTKEY, text()};
inline const Setting<bool> dictation_hotkey_migrated{"settings._dictation_hotkey_migrated", false, only_bool()};
inline const Setting<std::string> quick_capture_mode{"settings.quick_capture_mode", "auto", text()};
inline const Setting<bool> quick_capture_polish{"settings.quick_capture_polish", true, truth()};
inline const Setting<std::string> dictation_style{"settings.dictation_style", "cleanup", text()};
inline const Setting<std::string> dictation_style_custom{"settings.dictation_style_custom", "", text()};
inline const Setting<bool> dictation_history_enabled{"settings.dictation_history_enabled", true, truth()};
inline const Setting<bool> quick_capture_smart_route{"settings.quick_capture_smart_route", true, truth()};

// settings: Learning.
inline const Setting<bool> learning_reminders_enabled{"settings.learning_reminders_enabled", true, truth()};
inline const Setting<int> learning_reminder_cooldown_minutes{"settings.learning_reminder_cooldown_minutes",
    120, whole({.lo = 0, .hi = 10080})};
inline const Setting<int> learning_reminder_min_due{"settings.learning_reminder_min_due",
    3, whole({.lo = 0, .hi = 10000})};
inline const Setting<bool> learning_ambient_enabled{"settings.learning_ambient_enabled", false, truth()};
inline const Setting<std::string> learning_ambient_style{"settings.learning_ambient_style", "overlay", text()};
inline const Setting<std::string> learning_ambient_corner{"settings.learning_ambient_corner", "top_right", text()};
inline const Setting<int> learning_ambient_interval_minutes{"settings.learning_ambient_interval_minutes",
    20, whole({.lo = 1, .hi = 1440})};
inline const Setting<std::string> learning_ambient_active_start{"settings.learning_ambient_active_start",
    "09:00", text()};
inline const Setting<std::string> learning_ambient_active_end{"settings.learning_ambient_active_end", "17:00", text()};
inline const Setting<int> learning_ambient_daily_cap{"settings.learning_ambient_daily_cap",
    30, whole({.lo = 0, .hi = 1000})};
inline const Setting<bool> learning_ambient_pause_in_cowork{"settings.learning_ambient_pause_in_cowork", true, truth()};
inline const Setting<bool> learning_ambient_only_when_active{"settings.learning_ambient_only_when_active",
    true, truth()};
inline const Setting<json> learning_ambient_decks{"settings.learning_ambient_decks", json::array(), any()};
inline const Setting<int> learning_new_per_day{"settings.learning_new_per_day", 20, whole({.lo = 0, .hi = 10000})};
inline const Setting<int> learning_max_reviews_per_day{"settings.learning_max_reviews_per_day",
    200, whole({.lo = 0, .hi = 100000})};

// settings: Data safety, account, usage and agent access.
inline const Setting<bool> usage_analytics_opt_in{"settings.usage_analytics_opt_in", false, truth()};
inline const Setting<bool> share_os_opt_in{"settings.share_os_opt_in", false, truth()};
inline const Setting<std::string> usage_install_id{"settings.usage_install_id", "", text()};
inline const Setting<bool> dev_mode{"settings.dev_mode", false, truth()};
inline const Setting<int> low_disk_warn_mb{"settings.low_disk_warn_mb",
    200, whole({.lo = -1, .hi = 1048576})};  // 0 or less: off
inline const Setting<bool> encrypted_backup_enabled{"settings.encrypted_backup_enabled", false, truth()};
inline const Setting<std::string> encrypted_backup_frequency{"settings.encrypted_backup_frequency", "weekly", text()};
inline const Setting<int> encrypted_backup_keep{"settings.encrypted_backup_keep", 5, whole({.lo = 1, .hi = 1000})};
inline const Setting<std::string> encrypted_backup_dir{"settings.encrypted_backup_dir", "", text()};
inline const Setting<bool> mcp_server_enabled{"settings.mcp_server_enabled", false, truth()};
inline const Setting<int> mcp_port{"settings.mcp_port",
    8377, whole({.lo = 1024, .hi = 65535, .below_is_unreadable = true})};
inline const Setting<std::string> review_listing_url{"settings.review_listing_url",
    "https://orvane.app/reviews", text()};
inline const Setting<bool> cloud_sync_enabled{"settings.cloud_sync_enabled", false, truth()};

// chat_widget: the companion window and its check-in schedule.
inline const Setting<bool> chat_widget_enabled{"chat_widget.enabled", true, truth()};
inline const Setting<bool> chat_widget_checkins_enabled{"chat_widget.checkins_enabled", false, truth()};
inline const Setting<int> chat_widget_checkin_interval_minutes{"chat_widget.checkin_interval_minutes",
    30, whole({.lo = 1, .hi = 1440})};
inline const Setting<std::string> chat_widget_start_time{"chat_widget.start_time", "09:00", text()};
inline const Setting<std::string> chat_widget_end_time{"chat_widget.end_time", "21:00", text()};
inline const Setting<json> chat_widget_days{"chat_widget.days",
    json::array({"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"}), any()};
inline const Setting<std::string> chat_widget_mode{"chat_widget.mode", "floating", text()};
inline const Setting<std::string> chat_widget_position{"chat_widget.position", "right", text()};
inline const Setting<bool> chat_widget_always_on_top{"chat_widget.always_on_top", true, truth()};
inline const Setting<bool> chat_widget_show_on_startup{"chat_widget.show_on_startup", true, truth()};
inline const Setting<json> chat_widget_bubble_x{"chat_widget.bubble_x",
    nullptr, any()};  // null until the bubble is dragged
inline const Setting<json> chat_widget_bubble_y{"chat_widget.bubble_y", nullptr, any()};

// Entries their owners add (absent from a fresh file).
inline const Setting<json> apps_block_windows{"apps.block_windows", json::object(), any(), AddedByOwner};
inline const Setting<json> apps_moderate_windows{"apps.moderate_windows", json::object(), any(), AddedByOwner};
inline const Setting<json> apps_fullscreen_only{"apps.fullscreen_only", json::array(), any(), AddedByOwner};
// Friendly names the person gave applications (pattern -> name).
inline const Setting<json> apps_labels{"apps.labels", json::object(), any(), AddedByOwner};
// The main window's place: [x, y, width, height], the frame's top-left and
// the client size; absent until the window first closes.
inline const Setting<json> window_geometry{"settings.window_geometry", nullptr, any(), AddedByOwner};
inline const Setting<json> websites_block_windows{"websites.block_windows", json::object(), any(), AddedByOwner};
inline const Setting<json> categories_blocked{"categories.blocked", json::array(), any(), AddedByOwner};
inline const Setting<json> categories_block_windows{"categories.block_windows", json::object(), any(), AddedByOwner};
inline const Setting<json> never_block_apps{"never_block.apps", json::array(), any(), AddedByOwner};
inline const Setting<json> never_block_websites{"never_block.websites", json::array(), any(), AddedByOwner};
inline const Setting<std::string> account_email{"account_email", "", text(), AddedByOwner};
inline const Setting<std::string> session_token_fallback{"_session_token_fallback", "", text(), AddedByOwner | Secret};
inline const Setting<bool> encrypt_local_data{"settings.encrypt_local_data", false, truth(), AddedByOwner};
inline const Setting<double> min_seconds_between_nudges{"settings.min_seconds_between_nudges",
    45, number({.lo = 0, .hi = 86400}), AddedByOwner};
inline const Setting<bool> immersion_aware_nudges{"settings.immersion_aware_nudges", true, truth(), AddedByOwner};
inline const Setting<json> immersive_apps{"settings.immersive_apps", json::array(), any(), AddedByOwner};
inline const Setting<double> immersion_break_idle_seconds{"settings.immersion_break_idle_seconds",
    2.5, number({.lo = 0, .hi = 3600}), AddedByOwner};
inline const Setting<double> immersion_max_hold_seconds{"settings.immersion_max_hold_seconds",
    600, number({.lo = 0, .hi = 86400}), AddedByOwner};
inline const Setting<double> intentional_hold_minutes{"settings.intentional_hold_minutes",
    15, number({.lo = 1, .hi = 240, .zero_is_unreadable = true}), AddedByOwner};
// App and site notifications the person armed, in the order armed; how a new
// one shows when its request did not say ("notification" or "nudge"), and the
// earlier name of that default, read only while the new one holds no word.
inline const Setting<json> triggered_nudges{"settings.triggered_nudges", json::array(), any(), AddedByOwner};
inline const Setting<std::string> default_show_as{"settings.default_show_as", "", text(), AddedByOwner};
inline const Setting<std::string> default_nudge_style{"settings.default_nudge_style", "", text(), AddedByOwner};
inline const Setting<bool> privacy_migrated_from_vision_chat{"settings._privacy_migrated_from_vision_chat",
    false, truth(), AddedByOwner};

// state: the program's own bookkeeping.  Stamps are epoch seconds, 0 for none.
inline const Setting<std::string> done_for_day{"state.done_for_day", "", text(), AddedByOwner};
// The last day that was started (YYYY-MM-DD); a day written here never
// brings Start your day again.
inline const Setting<std::string> day_started_on{"state.day_started_on", "", text(), AddedByOwner};
inline const Setting<bool> vision_invite_pending{"state.vision_invite_pending", false, truth(), AddedByOwner};
// The main window: the one-time tray notice, the pages whose help was read
// and the folded rail.
inline const Setting<bool> tray_notice_shown{"state.tray_notice_shown", false, truth(), AddedByOwner};
inline const Setting<json> tab_help_seen{"state.tab_help_seen", json::array(), list(), AddedByOwner};
inline const Setting<bool> sidebar_folded{"state.sidebar_folded", false, truth(), AddedByOwner};
// The page the window was on when it last closed, by label, and the Settings
// category then showing; the earlier release's place in its sidebar is read,
// never written.  Kept as stored: the window's tab names read any form.
inline const Setting<json> last_tab{"state.last_tab", nullptr, any(), AddedByOwner};
inline const Setting<json> last_tab_category{"state.last_tab_category", nullptr, any(), AddedByOwner};
inline const Setting<json> last_tab_index{"state.last_tab_index", nullptr, any(), AddedByOwner};
// Agent access: the registered local clients, whether the old single agent
// token has been moved into them, and that old token itself.
inline const Setting<json> local_clients{"state.local_clients", json::array(), list(), AddedByOwner};
inline const Setting<bool> local_clients_migrated{"state.local_clients_migrated", false, truth(), AddedByOwner};
inline const Setting<std::string> mcp_token{"state.mcp_token", "", text(), AddedByOwner | Secret};
// Pairing refusals remembered by install id: {count, at, until, app?}.
inline const Setting<json> pairing_denied{"state.pairing_denied", json::object(), mapping(), AddedByOwner};
inline const Setting<json> firmness_history{"state.firmness_history", json::object(), mapping(), AddedByOwner};
inline const Setting<json> enforce_reprieve_log{"state.enforce_reprieve_log", nullptr, any(), AddedByOwner};
inline const Setting<double> quiet_streak_started_at{"state.quiet_streak_started_at",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
inline const Setting<double> quiet_streak_last_tick{"state.quiet_streak_last_tick",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
inline const Setting<double> quiet_checkin_asked_at{"state.quiet_checkin_asked_at",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
inline const Setting<double> quiet_checkin_declined_at{"state.quiet_checkin_declined_at",
    0, number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
// The asks made once: the public review ask (when it last showed, the end
// of its snooze, finished for good), the phone app intro and the
// heard-from answer (when it was settled).
inline const Setting<double> review_ask_at{"state.review_ask_at", 0, number({.lo = -1e11, .hi = 1e11, .text = true}),
    AddedByOwner};
inline const Setting<double> review_ask_snoozed_until{"state.review_ask_snoozed_until",
    0, number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
inline const Setting<bool> review_ask_never{"state.review_ask_never", false, truth(), AddedByOwner};
inline const Setting<double> phone_app_intro_at{"state.phone_app_intro_at",
    0, number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
inline const Setting<double> heard_from_sent_at{"state.heard_from_sent_at",
    0, number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
// The person said they are away (the block countdowns and offers stand down).
inline const Setting<bool> away_active{"state.away_active", false, truth(), AddedByOwner};
// Self-care breaks taken: {date, count}, the count of that local date.
inline const Setting<json> self_care_breaks{"state.self_care_breaks", json::object(), mapping(), AddedByOwner};
// The self-care breaks marked done on that date: 0 when the record is from
// another day, unset or unreadable.
long long self_care_breaks_on(const ConfigManager& config, std::string_view date);

}  // namespace settings
}  // namespace orvane
