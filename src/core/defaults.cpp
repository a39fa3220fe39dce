#include "core/defaults.h"

namespace orvane {

namespace {

// `chat_widget`: the companion window and its check-in schedule.
json chat_widget_defaults() {
    json c = json::object();
    c["enabled"] = true;
    c["checkins_enabled"] = false;
    c["checkin_interval_minutes"] = 30;
    c["start_time"] = "09:00";
    c["end_time"] = "21:00";
    c["days"] = json::array({"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"});
    c["mode"] = "floating";
    c["position"] = "right";
    c["always_on_top"] = true;
    c["show_on_startup"] = true;
    c["bubble_x"] = nullptr;  // null until the user drags the bubble
    c["bubble_y"] = nullptr;
    return c;
}

// `settings`: every preference, grouped by the code that reads it.  The
// order here is the order a fresh config.json is written in.
json settings_defaults() {
    json s = json::object();
    // Monitoring and tracking
    s["check_interval_seconds"] = 10;
    s["store_activity_summaries"] = true;
    s["churn_detection_enabled"] = true;
    s["active_app_tracking_enabled"] = true;
    s["window_title_tracking_enabled"] = true;
    s["idle_tracking_enabled"] = true;
    s["idle_threshold_seconds"] = 300;
    s["monitoring_paused"] = false;
    s["pause_until"] = 0;
    s["pause_reason"] = "";
    s["friction_prompts_enabled"] = true;

    // Limits and blocks
    s["warn_after_minutes"] = 5;
    s["hard_block_after_minutes"] = 10;
    s["block_behavior"] = "warn_first";
    s["block_warning_minutes"] = 5;
    s["block_wait_for_game_break"] = true;
    s["block_wait_max_minutes"] = 45;
    s["snooze_minutes"] = 5;

    // Nudges, check-ins, firmness and quiet
    s["encouragement_enabled"] = true;
    s["ai_sensitivity"] = "medium";
    s["quiet_checkin_enabled"] = true;
    s["quiet_checkin_hours"] = 3;
    s["progressive_firmness_enabled"] = false;
    s["nudge_persona"] = "default";
    s["auto_enforce_enabled"] = false;
    s["auto_enforce_level"] = 2;
    s["auto_enforce_reprieves_per_day"] = 1;
    s["auto_enforce_reprieves_per_task"] = 2;
    s["smart_checkins"] = true;
    s["browser_site_notice_minutes"] = 20;
    s["browser_nudge_presentation"] = "escalate";
    s["browser_nudge_escalate_seconds"] = 60;
    s["dnd_all"] = false;
    s["dnd_categories"] = json::object();
    s["dnd_category_until"] = json::object();
    s["contextual_nudges_enabled"] = true;
    s["checkin_frequency"] = "off";
    s["auto_quiet_in_call"] = true;
    s["suppress_when_fullscreen"] = false;
    s["notifications_on_all_monitors"] = false;

    // Privacy and screenshots
    s["screenshot_analysis"] = true;
    s["screenshot_monitor"] = "auto";
    s["vision_chat"] = true;
    s["hide_from_screen_capture"] = false;
    s["privacy_mode"] = "balanced";
    s["screenshot_analysis_enabled"] = true;
    s["cloud_screenshot_analysis_enabled"] = true;
    s["store_screenshots"] = false;
    s["ask_before_cloud_screenshots"] = false;
    s["screenshot_max_dim_px"] = 1024;
    s["screenshot_jpeg_quality"] = 65;
    s["sensitive_app_exclusions"] = json::array();
    s["sensitive_title_keywords"] = json::array();
    s["_privacy_defaults_version"] = 1;

    // AI behaviour, local models, reflection and rhythm
    s["adaptive_mode"] = "suggest";
    s["ai_action_mode"] = "confirm";
    s["daily_reflection_enabled"] = true;
    s["daily_reflection_time"] = "21:00";
    s["compassion_mode_enabled"] = true;
    s["weekly_retrospective_enabled"] = true;
    s["weekly_retrospective_weekday"] = 6;
    s["rhythm_enabled"] = true;
    s["rhythm_window_days"] = 14;
    s["local_ai_enabled"] = false;
    s["local_ai_backend"] = "llamacpp";
    s["local_ai_endpoint"] = DEFAULT_LOCAL_AI_ENDPOINT;
    s["local_model_name"] = "";
    s["local_vision_model_name"] = "";
    s["local_ai_last_error"] = "";

    // Summaries, calm-down and co-working
    s["daily_summary_enabled"] = true;
    s["daily_summary_time"] = "21:00";
    s["daily_focus_target_minutes"] = 240;
    s["weekly_summary_enabled"] = false;
    s["calm_down_enabled"] = true;
    s["calm_down_default_minutes"] = 30;
    s["calm_down_suggestion_enabled"] = true;
    s["calm_down_suggestion_threshold_minutes"] = 25;
    s["calm_down_suggestion_cooldown_minutes"] = 180;
    s["cowork_enabled"] = true;
    s["cowork_check_in_enabled"] = true;
    s["cowork_default_minutes"] = 50;
    s["cowork_suggestions_enabled"] = false;
    s["cowork_suggestion_interval_minutes"] = 5;
    s["cowork_suggestion_max_per_session"] = 3;

    // Self-care, reminders and brain dump
    s["reminders_enabled"] = true;
    s["reminder_fire_mode"] = "capsule";
    s["reminder_auto_detect_enabled"] = true;
    s["reminder_default_prep_buffer_minutes"] = 5;
    s["brain_dump_auto_archive_days"] = 30;
    s["self_care_enabled"] = true;
    s["self_care_style"] = "overlay";
    s["self_care_posture_enabled"] = true;
    s["self_care_posture_minutes"] = 60;
    s["self_care_eyerest_enabled"] = false;
    s["self_care_eyerest_minutes"] = 20;
    s["self_care_water_enabled"] = false;
    s["self_care_water_minutes"] = 90;

    // Appearance and start-up
    s["theme"] = "dark";
    s["ui_palette"] = "teal";
    s["ui_accent"] = "";
    s["start_on_windows_login"] = true;
    s["startup_appearance"] = "window";
    s["sounds_enabled"] = false;
    s["ui_scale"] = "normal";
    s["high_contrast"] = false;
    s["reduce_motion"] = false;
    s["reopen_last_tab"] = true;
    s["readable_font"] = false;

    // Anywhere tools, hotkeys and dictation
    s["voice_whisper_model"] = "small.en";
    s["voice_vocabulary"] = "";
    s["voice_vocabulary_migrated"] = false;
    s["voice_backend"] = "cloud";
    s["voice_auto_gain"] = true;
    s["quick_capture_enabled"] = true;
    s["quick_capture_hotkey"] = "<ctrl>+<alt>+a";
    s["quick_add_enabled"] = true;
    s["quick_add_hotkey"] = "<ctrl>+<alt>+t";
    s["helm_enabled"] = true;
    s["helm_hotkey"] = "<ctrl>+<alt>+h";
    s["screenshot_assist_enabled"] = true;
    s["screenshot_assist_hotkey"] = "<ctrl>+<alt>+s";
    s["clipboard_history_enabled"] = true;
    s["clipboard_hotkey"] = "<ctrl>+<alt>+v";
    s["text_transform_enabled"] = true;
    s["text_transform_hotkey"] = "<ctrl>+<alt>+x";
    s["write_into_field_enabled"] = true;
    s["write_field_hotkey"] = "<ctrl>+<alt>+w";
    s["write_auto_insert"] = false;
    s["rewrite_selection_enabled"] = true;
    s["rewrite_hotkey"] = "<ctrl>+<alt>+r";
    s["selection_actions_enabled"] = true;
    s["selection_actions_hotkey"] = "<ctrl>+<alt>+g";
    s["smart_paste_enabled"] = true;
    s["smart_paste_hotkey"] = "<ctrl>+<alt>+<shift>+v";
    s["snippets_enabled"] = true;
    s["snippet_picker_hotkey"] = "<ctrl>+<alt>+j";
    s["snippet_expansion_enabled"] = true;
    s["dictation_anywhere_enabled"] = true;
    s["dictation_hotkey"] = DEFAULT_DICTATION_HOTKEY;
    s["_dictation_hotkey_migrated"] = false;
    s["quick_capture_mode"] = "auto";
    s["quick_capture_polish"] = true;
    s["dictation_style"] = "cleanup";
    s["dictation_style_custom"] = "";
    s["dictation_history_enabled"] = true;
    s["quick_capture_smart_route"] = true;

    // Learning
    s["learning_reminders_enabled"] = true;
    s["learning_reminder_cooldown_minutes"] = 120;
    s["learning_reminder_min_due"] = 3;
    s["learning_ambient_enabled"] = false;
    s["learning_ambient_style"] = "overlay";
    s["learning_ambient_corner"] = "top_right";
    s["learning_ambient_interval_minutes"] = 20;
    s["learning_ambient_active_start"] = "09:00";
    s["learning_ambient_active_end"] = "17:00";
    s["learning_ambient_daily_cap"] = 30;
    s["learning_ambient_pause_in_cowork"] = true;
    s["learning_ambient_only_when_active"] = true;
    s["learning_ambient_decks"] = json::array();
    s["learning_new_per_day"] = 20;
    s["learning_max_reviews_per_day"] = 200;

    // Data safety, account, usage and agent access
    s["usage_analytics_opt_in"] = false;
    s["share_os_opt_in"] = false;
    s["usage_install_id"] = "";
    s["dev_mode"] = false;
    s["low_disk_warn_mb"] = 200;
    s["encrypted_backup_enabled"] = false;
    s["encrypted_backup_frequency"] = "weekly";
    s["encrypted_backup_keep"] = 5;
    s["encrypted_backup_dir"] = "";
    s["mcp_server_enabled"] = false;
    s["mcp_port"] = 8377;
    s["review_listing_url"] = DEFAULT_REVIEW_LISTING_URL;
    s["cloud_sync_enabled"] = false;
    return s;
}

json build_default_config() {
    json t = json::object();
    t["api_key"] = "";  // only ever emptied; the key lives in the credential store
    t["auth_mode"] = "hosted";
    t["zuveve_backend_url"] = "";  // empty: the built-in backend address
    t["goals"] = "";
    t["apps"] = json::object();
    t["apps"]["blocked"] = json::array();
    t["apps"]["moderated"] = json::array();
    t["apps"]["thresholds"] = json::object();
    t["websites"] = json::object();
    t["websites"]["blocked"] = json::array();
    t["websites"]["moderated"] = json::array();
    t["schedules"] = json::array();
    t["settings"] = settings_defaults();
    t["chat_widget"] = chat_widget_defaults();
    return t;
}

}  // namespace

const json& default_config() {
    static const json tree = build_default_config();
    return tree;
}

}  // namespace orvane
