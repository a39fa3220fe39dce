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
    // The value as this entry would store it (clamped, in JSON form), or
    // nothing when it cannot be read as this entry's type; stores nothing.
    virtual std::optional<json> read_json(const json& value) const = 0;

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
    // Stores v as a read would give it back, then saves (a section of
    // another kind is mended first: see ConfigManager::set).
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
    bool put(json& tree, const T& v) const {
        // A list or tree setting is copied once, by its normaliser, not
        // again on the way in and out: a long list changed in a loop paid
        // for three copies of itself at each change.
        if constexpr (std::is_same_v<T, json>) return put_in(tree, normalise(v));
        else return put_in(tree, to_json(normalise(to_json(v))));
    }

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
    std::optional<json> read_json(const json& value) const override {
        std::optional<T> v = norm_(value);
        if (!v) return std::nullopt;
        return to_json(*v);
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
extern const Setting<std::string> api_key;  // only ever emptied
extern const Setting<std::string> auth_mode;
extern const Setting<std::string> zuveve_backend_url;  // empty: built-in address
// The hosted backend and the older proxy's shared key: settings so an install
// can point elsewhere; empty or blank reads as the built-in value.
extern const Setting<std::string> hosted_backend_url;
extern const Setting<std::string> legacy_proxy_key;
// Local client tokens kept in plain text only while the credential store
// refuses them (client id -> token).
extern const Setting<json> local_client_tokens;
extern const Setting<std::string> goals;
extern const Setting<json> apps_blocked;
extern const Setting<json> apps_moderated;
extern const Setting<json> apps_thresholds;
extern const Setting<json> websites_blocked;
extern const Setting<json> websites_moderated;
extern const Setting<json> schedules;

// settings: Monitoring and tracking.
extern const Setting<double> check_interval_seconds;
extern const Setting<bool> store_activity_summaries;
extern const Setting<bool> churn_detection_enabled;
extern const Setting<bool> active_app_tracking_enabled;
extern const Setting<bool> window_title_tracking_enabled;
extern const Setting<bool> idle_tracking_enabled;
extern const Setting<double> idle_threshold_seconds;
extern const Setting<bool> monitoring_paused;
extern const Setting<double> pause_until;  // epoch seconds
extern const Setting<std::string> pause_reason;
extern const Setting<bool> friction_prompts_enabled;

// settings: Limits and blocks.
extern const Setting<double> warn_after_minutes;
extern const Setting<double> hard_block_after_minutes;
extern const Setting<std::string> block_behavior;
extern const Setting<int> block_warning_minutes;
extern const Setting<bool> block_wait_for_game_break;
extern const Setting<int> block_wait_max_minutes;
extern const Setting<int> snooze_minutes;

// settings: Nudges, check-ins, firmness and quiet.
extern const Setting<bool> encouragement_enabled;
extern const Setting<std::string> ai_sensitivity;
extern const Setting<bool> quiet_checkin_enabled;
extern const Setting<double> quiet_checkin_hours;
extern const Setting<bool> progressive_firmness_enabled;
extern const Setting<std::string> nudge_persona;
extern const Setting<bool> auto_enforce_enabled;
extern const Setting<int> auto_enforce_level;
extern const Setting<int> auto_enforce_reprieves_per_day;  // below 0: every time
extern const Setting<int> auto_enforce_reprieves_per_task;  // 0 or less: no cap of its own
extern const Setting<bool> smart_checkins;
extern const Setting<int> browser_site_notice_minutes;
extern const Setting<std::string> browser_nudge_presentation;
extern const Setting<int> browser_nudge_escalate_seconds;
extern const Setting<bool> dnd_all;
extern const Setting<json> dnd_categories;
extern const Setting<json> dnd_category_until;
extern const Setting<bool> contextual_nudges_enabled;
extern const Setting<std::string> checkin_frequency;
extern const Setting<bool> auto_quiet_in_call;
extern const Setting<bool> suppress_when_fullscreen;
extern const Setting<bool> notifications_on_all_monitors;

// settings: Privacy and screenshots.  The cloud switches fail closed: a
// value that cannot be read sends nothing.
extern const Setting<bool> screenshot_analysis;
extern const Setting<json> screenshot_monitor;  // "auto" or a monitor number
extern const Setting<bool> vision_chat;
// The sticky lock of every nudge card whose request carries none (whole
// seconds; the card clamps it to 0..300, and what cannot be read counts as 0).
extern const Setting<json> overlay_lock_seconds;
extern const Setting<bool> hide_from_screen_capture;
extern const Setting<std::string> privacy_mode;
extern const Setting<bool> screenshot_analysis_enabled;
extern const Setting<bool> cloud_screenshot_analysis_enabled;
extern const Setting<bool> store_screenshots;
extern const Setting<bool> ask_before_cloud_screenshots;
extern const Setting<int> screenshot_max_dim_px;
extern const Setting<int> screenshot_jpeg_quality;
extern const Setting<json> sensitive_app_exclusions;
extern const Setting<json> sensitive_title_keywords;
extern const Setting<json> privacy_defaults_version;  // read by the config migration

// settings: AI behaviour, local models, reflection and rhythm.
extern const Setting<std::string> adaptive_mode;
extern const Setting<std::string> ai_action_mode;
extern const Setting<bool> daily_reflection_enabled;
extern const Setting<std::string> daily_reflection_time;
extern const Setting<bool> compassion_mode_enabled;
extern const Setting<bool> weekly_retrospective_enabled;
extern const Setting<int> weekly_retrospective_weekday;
extern const Setting<bool> rhythm_enabled;
extern const Setting<int> rhythm_window_days;
extern const Setting<bool> local_ai_enabled;
extern const Setting<std::string> local_ai_backend;
extern const Setting<std::string> local_ai_endpoint;
extern const Setting<std::string> local_model_name;
extern const Setting<std::string> local_vision_model_name;
extern const Setting<std::string> local_ai_last_error;

// settings: Summaries, calm-down and co-working.
extern const Setting<bool> daily_summary_enabled;
extern const Setting<std::string> daily_summary_time;
extern const Setting<int> daily_focus_target_minutes;
extern const Setting<bool> weekly_summary_enabled;
extern const Setting<bool> calm_down_enabled;
extern const Setting<int> calm_down_default_minutes;
extern const Setting<bool> calm_down_suggestion_enabled;
extern const Setting<int> calm_down_suggestion_threshold_minutes;  // 0 would offer on every tick
extern const Setting<int> calm_down_suggestion_cooldown_minutes;
extern const Setting<bool> cowork_enabled;
extern const Setting<bool> cowork_check_in_enabled;
extern const Setting<int> cowork_default_minutes;
extern const Setting<bool> cowork_suggestions_enabled;
extern const Setting<int> cowork_suggestion_interval_minutes;
extern const Setting<int> cowork_suggestion_max_per_session;

// settings: Self-care, reminders and brain dump.
extern const Setting<bool> reminders_enabled;
extern const Setting<std::string> reminder_fire_mode;
extern const Setting<bool> reminder_auto_detect_enabled;
extern const Setting<int> reminder_default_prep_buffer_minutes;
extern const Setting<int> brain_dump_auto_archive_days;  // 0: off
extern const Setting<bool> self_care_enabled;
extern const Setting<std::string> self_care_style;
extern const Setting<bool> self_care_posture_enabled;
extern const Setting<int> self_care_posture_minutes;  // 0 would remind on every tick
extern const Setting<bool> self_care_eyerest_enabled;
extern const Setting<int> self_care_eyerest_minutes;
extern const Setting<bool> self_care_water_enabled;
extern const Setting<int> self_care_water_minutes;

// settings: Appearance and start-up.
extern const Setting<std::string> theme;
extern const Setting<std::string> ui_palette;
extern const Setting<std::string> ui_accent;
extern const Setting<bool> start_on_windows_login;
extern const Setting<std::string> startup_appearance;
extern const Setting<bool> sounds_enabled;
extern const Setting<std::string> ui_scale;
extern const Setting<bool> high_contrast;
extern const Setting<bool> reduce_motion;
extern const Setting<bool> reopen_last_tab;
extern const Setting<bool> readable_font;

// settings: Anywhere tools, hotkeys and dictation.
extern const Setting<std::string> voice_whisper_model;
extern const Setting<std::string> voice_vocabulary;
extern const Setting<bool> voice_vocabulary_migrated;
extern const Setting<std::string> voice_backend;
extern const Setting<bool> voice_auto_gain;
extern const Setting<bool> quick_capture_enabled;
extern const Setting<std::string> quick_capture_hotkey;
extern const Setting<bool> quick_add_enabled;
extern const Setting<std::string> quick_add_hotkey;
extern const Setting<bool> helm_enabled;
extern const Setting<std::string> helm_hotkey;
extern const Setting<bool> screenshot_assist_enabled;
extern const Setting<std::string> screenshot_assist_hotkey;
extern const Setting<bool> clipboard_history_enabled;
extern const Setting<std::string> clipboard_hotkey;
extern const Setting<bool> text_transform_enabled;
extern const Setting<std::string> text_transform_hotkey;
extern const Setting<bool> write_into_field_enabled;
extern const Setting<std::string> write_field_hotkey;
extern const Setting<bool> write_auto_insert;
extern const Setting<bool> rewrite_selection_enabled;
extern const Setting<std::string> rewrite_hotkey;
extern const Setting<bool> selection_actions_enabled;
extern const Setting<std::string> selection_actions_hotkey;
extern const Setting<bool> smart_paste_enabled;
extern const Setting<std::string> smart_paste_hotkey;
extern const Setting<bool> snippets_enabled;
extern const Setting<std::string> snippet_picker_hotkey;
extern const Setting<bool> snippet_expansion_enabled;
extern const Setting<bool> dictation_anywhere_enabled;
extern const Setting<std::string> dictation_hotkey;
extern const Setting<bool> dictation_hotkey_migrated;
extern const Setting<std::string> quick_capture_mode;
extern const Setting<bool> quick_capture_polish;
extern const Setting<std::string> dictation_style;
extern const Setting<std::string> dictation_style_custom;
extern const Setting<bool> dictation_history_enabled;
extern const Setting<bool> quick_capture_smart_route;

// settings: Learning.
extern const Setting<bool> learning_reminders_enabled;
extern const Setting<int> learning_reminder_cooldown_minutes;
extern const Setting<int> learning_reminder_min_due;
extern const Setting<bool> learning_ambient_enabled;
extern const Setting<std::string> learning_ambient_style;
extern const Setting<std::string> learning_ambient_corner;
extern const Setting<int> learning_ambient_interval_minutes;
extern const Setting<std::string> learning_ambient_active_start;
extern const Setting<std::string> learning_ambient_active_end;
extern const Setting<int> learning_ambient_daily_cap;
extern const Setting<bool> learning_ambient_pause_in_cowork;
extern const Setting<bool> learning_ambient_only_when_active;
extern const Setting<json> learning_ambient_decks;
extern const Setting<int> learning_new_per_day;
extern const Setting<int> learning_max_reviews_per_day;

// settings: Data safety, account, usage and agent access.
extern const Setting<bool> usage_analytics_opt_in;
extern const Setting<bool> share_os_opt_in;
extern const Setting<std::string> usage_install_id;
extern const Setting<bool> dev_mode;
extern const Setting<int> low_disk_warn_mb;  // 0 or less: off
extern const Setting<bool> encrypted_backup_enabled;
extern const Setting<std::string> encrypted_backup_frequency;
extern const Setting<int> encrypted_backup_keep;
extern const Setting<std::string> encrypted_backup_dir;
extern const Setting<bool> mcp_server_enabled;
extern const Setting<int> mcp_port;
extern const Setting<std::string> review_listing_url;
extern const Setting<bool> cloud_sync_enabled;

// chat_widget: the companion window and its check-in schedule.
extern const Setting<bool> chat_widget_enabled;
extern const Setting<bool> chat_widget_checkins_enabled;
extern const Setting<int> chat_widget_checkin_interval_minutes;
extern const Setting<std::string> chat_widget_start_time;
extern const Setting<std::string> chat_widget_end_time;
extern const Setting<json> chat_widget_days;
extern const Setting<std::string> chat_widget_mode;
extern const Setting<std::string> chat_widget_position;
extern const Setting<bool> chat_widget_always_on_top;
extern const Setting<bool> chat_widget_show_on_startup;
extern const Setting<json> chat_widget_bubble_x;  // null until the bubble is dragged
extern const Setting<json> chat_widget_bubble_y;

// Entries their owners add (absent from a fresh file).
extern const Setting<json> apps_block_windows;
extern const Setting<json> apps_moderate_windows;
extern const Setting<json> apps_fullscreen_only;
// Friendly names the person gave applications (pattern -> name).
extern const Setting<json> apps_labels;
// The main window's place: [x, y, width, height], the frame's top-left and
// the client size; absent until the window first closes.
extern const Setting<json> window_geometry;
extern const Setting<json> websites_block_windows;
extern const Setting<json> categories_blocked;
extern const Setting<json> categories_block_windows;
extern const Setting<json> never_block_apps;
extern const Setting<json> never_block_websites;
extern const Setting<std::string> account_email;
extern const Setting<std::string> session_token_fallback;
extern const Setting<bool> encrypt_local_data;
extern const Setting<double> min_seconds_between_nudges;
extern const Setting<bool> immersion_aware_nudges;
extern const Setting<json> immersive_apps;
extern const Setting<double> immersion_break_idle_seconds;
extern const Setting<double> immersion_max_hold_seconds;
extern const Setting<double> intentional_hold_minutes;
// App and site notifications the person armed, in the order armed; how a new
// one shows when its request did not say ("notification" or "nudge"), and the
// earlier name of that default, read only while the new one holds no word.
extern const Setting<json> triggered_nudges;
extern const Setting<std::string> default_show_as;
extern const Setting<std::string> default_nudge_style;
extern const Setting<bool> privacy_migrated_from_vision_chat;

// state: the program's own bookkeeping.  Stamps are epoch seconds, 0 for none.
extern const Setting<std::string> done_for_day;
// The last day that was started (YYYY-MM-DD); a day written here never
// brings Start your day again.
extern const Setting<std::string> day_started_on;
extern const Setting<bool> vision_invite_pending;
// The main window: the one-time tray notice, the pages whose help was read
// and the folded rail.
extern const Setting<bool> tray_notice_shown;
extern const Setting<json> tab_help_seen;
extern const Setting<bool> sidebar_folded;
// The page the window was on when it last closed, by label, and the Settings
// category then showing; the earlier release's place in its sidebar is read,
// never written.  Kept as stored: the window's tab names read any form.
extern const Setting<json> last_tab;
extern const Setting<json> last_tab_category;
extern const Setting<json> last_tab_index;
// Agent access: the registered local clients, whether the old single agent
// token has been moved into them, and that old token itself.
extern const Setting<json> local_clients;
extern const Setting<bool> local_clients_migrated;
// The secrets (by their user name in the credential store, never a value)
// held in memory only, or waiting on a write, when config.json was last
// written: the next start says each could not be kept.
extern const Setting<json> secrets_not_kept;
extern const Setting<std::string> mcp_token;
// Pairing refusals remembered by install id: {count, at, until, app?}.
extern const Setting<json> pairing_denied;
extern const Setting<json> firmness_history;
extern const Setting<json> enforce_reprieve_log;
extern const Setting<double> quiet_streak_started_at;
extern const Setting<double> quiet_streak_last_tick;
extern const Setting<double> quiet_checkin_asked_at;
extern const Setting<double> quiet_checkin_declined_at;
// The asks made once: the public review ask (when it last showed, the end
// of its snooze, finished for good), the phone app intro and the
// heard-from answer (when it was settled).
extern const Setting<double> review_ask_at;
extern const Setting<double> review_ask_snoozed_until;
extern const Setting<bool> review_ask_never;
extern const Setting<double> phone_app_intro_at;
extern const Setting<double> heard_from_sent_at;
// The person said they are away (the block countdowns and offers stand down).
extern const Setting<bool> away_active;
// Self-care breaks taken: {date, count}, the count of that local date.
extern const Setting<json> self_care_breaks;
// The self-care breaks marked done on that date: 0 when the record is from
// another day, unset or unreadable.
long long self_care_breaks_on(const ConfigManager& config, std::string_view date);

}  // namespace settings
}  // namespace orvane
