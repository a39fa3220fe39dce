#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/test_util.h"

using orvane::json;

namespace {

// Every setting with its default written as JSON text, in file order.  The
// JSON kind matters as much as the value: 10 must not become 10.0, an empty
// list must not become an empty mapping.  null marks the review listing
// address, which is ours to choose and is checked separately.
const std::vector<std::pair<std::string, std::string>> kSettings = {
    // Monitoring and tracking
    {"check_interval_seconds", R"(10)"},
    {"store_activity_summaries", R"(true)"},
    {"churn_detection_enabled", R"(true)"},
    {"active_app_tracking_enabled", R"(true)"},
    {"window_title_tracking_enabled", R"(true)"},
    {"idle_tracking_enabled", R"(true)"},
    {"idle_threshold_seconds", R"(300)"},
    {"monitoring_paused", R"(false)"},
    {"pause_until", R"(0)"},
    {"pause_reason", R"("")"},
    {"friction_prompts_enabled", R"(true)"},
    // Limits and blocks
    {"warn_after_minutes", R"(5)"},
    {"hard_block_after_minutes", R"(10)"},
    {"block_behavior", R"("warn_first")"},
    {"block_warning_minutes", R"(5)"},
    {"block_wait_for_game_break", R"(true)"},
    {"block_wait_max_minutes", R"(45)"},
    {"snooze_minutes", R"(5)"},
    // Nudges, check-ins, firmness and quiet
    {"encouragement_enabled", R"(true)"},
    {"ai_sensitivity", R"("medium")"},
    {"quiet_checkin_enabled", R"(true)"},
    {"quiet_checkin_hours", R"(3)"},
    {"progressive_firmness_enabled", R"(false)"},
    {"nudge_persona", R"("default")"},
    {"auto_enforce_enabled", R"(false)"},
    {"auto_enforce_level", R"(2)"},
    {"auto_enforce_reprieves_per_day", R"(1)"},
    {"auto_enforce_reprieves_per_task", R"(2)"},
    {"smart_checkins", R"(true)"},
    {"browser_site_notice_minutes", R"(20)"},
    {"browser_nudge_presentation", R"("escalate")"},
    {"browser_nudge_escalate_seconds", R"(60)"},
    {"dnd_all", R"(false)"},
    {"dnd_categories", R"({})"},
    {"dnd_category_until", R"({})"},
    {"contextual_nudges_enabled", R"(true)"},
    {"checkin_frequency", R"("off")"},
    {"auto_quiet_in_call", R"(true)"},
    {"suppress_when_fullscreen", R"(false)"},
    {"notifications_on_all_monitors", R"(false)"},
    // Privacy and screenshots
    {"screenshot_analysis", R"(true)"},
    {"screenshot_monitor", R"("auto")"},
    {"vision_chat", R"(true)"},
    {"hide_from_screen_capture", R"(false)"},
    {"privacy_mode", R"("balanced")"},
    {"screenshot_analysis_enabled", R"(true)"},
    {"cloud_screenshot_analysis_enabled", R"(true)"},
    {"store_screenshots", R"(false)"},
    {"ask_before_cloud_screenshots", R"(false)"},
    {"screenshot_max_dim_px", R"(1024)"},
    {"screenshot_jpeg_quality", R"(65)"},
    {"sensitive_app_exclusions", R"([])"},
    {"sensitive_title_keywords", R"([])"},
    {"_privacy_defaults_version", R"(1)"},
    // AI behaviour, local models, reflection and rhythm
    {"adaptive_mode", R"("suggest")"},
    {"ai_action_mode", R"("confirm")"},
    {"daily_reflection_enabled", R"(true)"},
    {"daily_reflection_time", R"("21:00")"},
    {"compassion_mode_enabled", R"(true)"},
    {"weekly_retrospective_enabled", R"(true)"},
    {"weekly_retrospective_weekday", R"(6)"},
    {"rhythm_enabled", R"(true)"},
    {"rhythm_window_days", R"(14)"},
    {"local_ai_enabled", R"(false)"},
    {"local_ai_backend", R"("llamacpp")"},
    {"local_ai_endpoint", R"("http://127.0.0.1:11434")"},
    {"local_model_name", R"("")"},
    {"local_vision_model_name", R"("")"},
    {"local_ai_last_error", R"("")"},
    // Summaries, calm-down and co-working
    {"daily_summary_enabled", R"(true)"},
    {"daily_summary_time", R"("21:00")"},
    {"daily_focus_target_minutes", R"(240)"},
    {"weekly_summary_enabled", R"(false)"},
    {"calm_down_enabled", R"(true)"},
    {"calm_down_default_minutes", R"(30)"},
    {"calm_down_suggestion_enabled", R"(true)"},
    {"calm_down_suggestion_threshold_minutes", R"(25)"},
    {"calm_down_suggestion_cooldown_minutes", R"(180)"},
    {"cowork_enabled", R"(true)"},
    {"cowork_check_in_enabled", R"(true)"},
    {"cowork_default_minutes", R"(50)"},
    {"cowork_suggestions_enabled", R"(false)"},
    {"cowork_suggestion_interval_minutes", R"(5)"},
    {"cowork_suggestion_max_per_session", R"(3)"},
    // Self-care, reminders and brain dump
    {"reminders_enabled", R"(true)"},
    {"reminder_fire_mode", R"("capsule")"},
    {"reminder_auto_detect_enabled", R"(true)"},
    {"reminder_default_prep_buffer_minutes", R"(5)"},
    {"brain_dump_auto_archive_days", R"(30)"},
    {"self_care_enabled", R"(true)"},
    {"self_care_style", R"("overlay")"},
    {"self_care_posture_enabled", R"(true)"},
    {"self_care_posture_minutes", R"(60)"},
    {"self_care_eyerest_enabled", R"(false)"},
    {"self_care_eyerest_minutes", R"(20)"},
    {"self_care_water_enabled", R"(false)"},
    {"self_care_water_minutes", R"(90)"},
    // Appearance and start-up
    {"theme", R"("dark")"},
    {"ui_palette", R"("teal")"},
    {"ui_accent", R"("")"},
    {"start_on_windows_login", R"(true)"},
    {"startup_appearance", R"("window")"},
    {"sounds_enabled", R"(false)"},
    {"ui_scale", R"("normal")"},
    {"high_contrast", R"(false)"},
    {"reduce_motion", R"(false)"},
    {"reopen_last_tab", R"(true)"},
    {"readable_font", R"(false)"},
    // Anywhere tools, hotkeys and dictation
    {"voice_whisper_model", R"("small.en")"},
    {"voice_vocabulary", R"("")"},
    {"voice_vocabulary_migrated", R"(false)"},
    {"voice_backend", R"("cloud")"},
    {"voice_auto_gain", R"(true)"},
    {"quick_capture_enabled", R"(true)"},
    {"quick_capture_hotkey", R"("<ctrl>+<alt>+a")"},
    {"quick_add_enabled", R"(true)"},
    {"quick_add_hotkey", R"("<ctrl>+<alt>+t")"},
    {"helm_enabled", R"(true)"},
    {"helm_hotkey", R"("<ctrl>+<alt>+h")"},
    {"screenshot_assist_enabled", R"(true)"},
    {"screenshot_assist_hotkey", R"("<ctrl>+<alt>+s")"},
    {"clipboard_history_enabled", R"(true)"},
    {"clipboard_hotkey", R"("<ctrl>+<alt>+v")"},
    {"text_transform_enabled", R"(true)"},
    {"text_transform_hotkey", R"("<ctrl>+<alt>+x")"},
    {"write_into_field_enabled", R"(true)"},
    {"write_field_hotkey", R"("<ctrl>+<alt>+w")"},
    {"write_auto_insert", R"(false)"},
    {"rewrite_selection_enabled", R"(true)"},
    {"rewrite_hotkey", R"("<ctrl>+<alt>+r")"},
    {"selection_actions_enabled", R"(true)"},
    {"selection_actions_hotkey", R"("<ctrl>+<alt>+g")"},
    {"smart_paste_enabled", R"(true)"},
    {"smart_paste_hotkey", R"("<ctrl>+<alt>+<shift>+v")"},
    {"snippets_enabled", R"(true)"},
    {"snippet_picker_hotkey", R"("<ctrl>+<alt>+j")"},
    {"snippet_expansion_enabled", R"(true)"},
    {"dictation_anywhere_enabled", R"(true)"},
    {"dictation_hotkey", R"("<ctrl>+<shift>+<cmd>")"},
    {"_dictation_hotkey_migrated", R"(false)"},
    {"quick_capture_mode", R"("auto")"},
    {"quick_capture_polish", R"(true)"},
    {"dictation_style", R"("cleanup")"},
    {"dictation_style_custom", R"("")"},
    {"dictation_history_enabled", R"(true)"},
    {"quick_capture_smart_route", R"(true)"},
    // Learning
    {"learning_reminders_enabled", R"(true)"},
    {"learning_reminder_cooldown_minutes", R"(120)"},
    {"learning_reminder_min_due", R"(3)"},
    {"learning_ambient_enabled", R"(false)"},
    {"learning_ambient_style", R"("overlay")"},
    {"learning_ambient_corner", R"("top_right")"},
    {"learning_ambient_interval_minutes", R"(20)"},
    {"learning_ambient_active_start", R"("09:00")"},
    {"learning_ambient_active_end", R"("17:00")"},
    {"learning_ambient_daily_cap", R"(30)"},
    {"learning_ambient_pause_in_cowork", R"(true)"},
    {"learning_ambient_only_when_active", R"(true)"},
    {"learning_ambient_decks", R"([])"},
    {"learning_new_per_day", R"(20)"},
    {"learning_max_reviews_per_day", R"(200)"},
    // Data safety, account, usage and agent access
    {"usage_analytics_opt_in", R"(false)"},
    {"share_os_opt_in", R"(false)"},
    {"usage_install_id", R"("")"},
    {"dev_mode", R"(false)"},
    {"low_disk_warn_mb", R"(200)"},
    {"encrypted_backup_enabled", R"(false)"},
    {"encrypted_backup_frequency", R"("weekly")"},
    {"encrypted_backup_keep", R"(5)"},
    {"encrypted_backup_dir", R"("")"},
    {"mcp_server_enabled", R"(false)"},
    {"mcp_port", R"(8377)"},
    {"review_listing_url", R"(null)"},
    {"cloud_sync_enabled", R"(false)"},
};

const std::vector<std::pair<std::string, std::string>> kChatWidget = {
    {"enabled", R"(true)"},
    {"checkins_enabled", R"(false)"},
    {"checkin_interval_minutes", R"(30)"},
    {"start_time", R"("09:00")"},
    {"end_time", R"("21:00")"},
    {"days", R"(["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"])"},
    {"mode", R"("floating")"},
    {"position", R"("right")"},
    {"always_on_top", R"(true)"},
    {"show_on_startup", R"(true)"},
    {"bubble_x", R"(null)"},
    {"bubble_y", R"(null)"},
};

const std::vector<std::pair<std::string, std::string>> kTopLevel = {
    {"api_key", R"("")"},
    {"auth_mode", R"("hosted")"},
    {"zuveve_backend_url", R"("")"},
    {"goals", R"("")"},
    {"apps", R"({"blocked": [], "moderated": [], "thresholds": {}})"},
    {"websites", R"({"blocked": [], "moderated": []})"},
    {"schedules", R"([])"},
    {"settings", R"(null)"},     // compared key by key below
    {"chat_widget", R"(null)"},  // compared key by key below
};

std::vector<std::string> keys_of(const json& obj) {
    std::vector<std::string> out;
    for (auto it = obj.begin(); it != obj.end(); ++it) out.push_back(it.key());
    return out;
}

std::vector<std::string> keys_of(const std::vector<std::pair<std::string, std::string>>& table) {
    std::vector<std::string> out;
    for (const auto& row : table) out.push_back(row.first);
    return out;
}

// The kind as written in the file: a whole number is one kind whether the
// library holds it signed or unsigned; a fraction is another.
const char* kind(const json& v) {
    if (v.is_number_integer()) return "whole number";
    if (v.is_number_float()) return "fraction";
    return v.type_name();
}

// Same keys in the same order, and each value equal with the same JSON kind
// all the way down (json's == alone takes 5 and 5.0 as equal).
void expect_same_kind(const json& got, const json& want, const std::string& where) {
    ASSERT_STREQ(kind(got), kind(want)) << where << ": got " << got.dump();
    if (got.is_object()) {
        ASSERT_EQ(keys_of(got), keys_of(want)) << where;
        for (auto it = want.begin(); it != want.end(); ++it)
            expect_same_kind(got.at(it.key()), it.value(), where + "." + it.key());
    } else if (got.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << where;
        for (std::size_t i = 0; i < got.size(); ++i)
            expect_same_kind(got[i], want[i], where + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(got, want) << where;
    }
}

void expect_table(const json& section, const std::vector<std::pair<std::string, std::string>>& table,
                  const std::string& name) {
    ASSERT_TRUE(section.is_object()) << name;
    ASSERT_EQ(keys_of(section), keys_of(table)) << name << " keys or their order differ";
    for (const auto& [key, text] : table) {
        const json want = json::parse(text);
        if (want.is_null() && !section.at(key).is_null()) continue;  // checked by the caller
        expect_same_kind(section.at(key), want, name + "." + key);
    }
}

}  // namespace

TEST(Defaults, TopLevelEntriesInOrderWithTheirDefaults) {
    const json& d = orvane::default_config();
    expect_table(d, kTopLevel, "top level");
    EXPECT_TRUE(d.at("settings").is_object());
    EXPECT_TRUE(d.at("chat_widget").is_object());
}

TEST(Defaults, SettingsHoldEveryKeyInOrderWithItsDefaultAndKind) {
    const json& settings = orvane::default_config().at("settings");
    ASSERT_EQ(kSettings.size(), 174u);  // guards the table above against a lost row
    expect_table(settings, kSettings, "settings");

    const json url = settings.at("review_listing_url");
    ASSERT_TRUE(url.is_string());
    EXPECT_EQ(url.get<std::string>().rfind("https://", 0), 0u) << url.dump();
    EXPECT_EQ(settings.at("dictation_hotkey"), orvane::DEFAULT_DICTATION_HOTKEY);
}

TEST(Defaults, ChatWidgetHoldsItsTwelveKeys) {
    expect_table(orvane::default_config().at("chat_widget"), kChatWidget, "chat_widget");
}

TEST(Defaults, EntriesOwnedElsewhereAreNotDefaults) {
    const json& d = orvane::default_config();
    for (const char* key : {"state", "categories", "never_block", "dns_filter", "clock", "teleprompter", "_runtime",
                            "account_email", "_session_token_fallback", "local_client_tokens"})
        EXPECT_FALSE(d.contains(key)) << key;
    for (const char* key : {"block_windows", "moderate_windows", "fullscreen_only", "labels"})
        EXPECT_FALSE(d.at("apps").contains(key)) << "apps." << key;
    EXPECT_FALSE(d.at("websites").contains("block_windows"));
    for (const char* key :
         {"encrypt_local_data", "triggered_nudges", "default_show_as", "default_nudge_style",
          "min_seconds_between_nudges", "overlay_lock_seconds", "busy_wait_suppression", "busy_processes",
          "busy_io_apps", "busy_io_threshold_mbs", "busy_cooldown_seconds", "immersion_aware_nudges",
          "immersive_apps", "immersion_break_idle_seconds", "immersion_max_hold_seconds", "intentional_hold_minutes",
          "roadmap_aware_focus", "welcome_back_capsule", "alarm_snooze_minutes", "helm_offsets",
          "last_selection_instruction", "mic_device_index", "mic_device_name", "seen_powers_tip",
          "seen_features_directory", "window_geometry", "roadmap_picker_last_shown",
          "my_goals_drafted_from_onboarding", "task_log_show_removed", "sync_enabled", "extension_store_url"})
        EXPECT_FALSE(d.at("settings").contains(key)) << "settings." << key;
}

TEST(Defaults, FreshConfigFileIsAsciiIndentedByTwoWithoutTrailingNewline) {
    orvane::test::TempDir dir;
    const std::string path = dir.file("config.json");
    {
        orvane::ConfigManager cfg(path);
        const QByteArray fresh = orvane::test::read_bytes(path);
        ASSERT_FALSE(fresh.isEmpty());
        const json tree = json::parse(fresh.toStdString());
        EXPECT_EQ(keys_of(tree), keys_of(kTopLevel));
        // A first start writes every default, with the two one-time
        // migrations already marked as done.
        json want = orvane::default_config();
        want["settings"]["_privacy_defaults_version"] = 3;
        want["settings"]["_dictation_hotkey_migrated"] = true;
        expect_same_kind(tree, want, "file");
        EXPECT_FALSE(tree.contains("state"));
        // Re-serialising with indent 2 reproduces the file byte for byte.
        EXPECT_EQ(fresh.toStdString(), tree.dump(2));
        EXPECT_TRUE(fresh.startsWith("{\n  \"api_key\": \"\",\n  \"auth_mode\""));
        EXPECT_TRUE(fresh.contains("\n  \"settings\": {\n    \"check_interval_seconds\": 10,\n"));
        EXPECT_FALSE(fresh.endsWith('\n'));

        // A value outside ASCII is escaped; the file stays pure ASCII.
        cfg.set({"settings", "pause_reason"}, "caf\u00e9 \u2615 \U0001D11E");
    }
    const QByteArray bytes = orvane::test::read_bytes(path);
    for (char c : bytes) ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "non-ASCII byte in config.json";
    EXPECT_TRUE(bytes.contains(R"("caf\u00e9 \u2615 \ud834\udd1e")"));
    EXPECT_FALSE(bytes.endsWith('\n'));
    orvane::ConfigManager again(path);
    EXPECT_EQ(again.setting("pause_reason"), "caf\u00e9 \u2615 \U0001D11E");
}

TEST(Defaults, PartialFileGainsEveryDefaultAndKeepsWhatItStored) {
    orvane::test::TempDir dir;
    const std::string path = dir.file("config.json");
    orvane::test::write_bytes(path, R"({"settings": {"check_interval_seconds": 30},
                                        "chat_widget": {"days": ["monday"]}})");
    orvane::ConfigManager cfg(path);
    const json tree = cfg.data();
    for (const auto& row : kTopLevel) EXPECT_TRUE(tree.contains(row.first)) << row.first;
    EXPECT_FALSE(tree.contains("state"));
    EXPECT_FALSE(tree.contains("clock"));
    EXPECT_FALSE(tree.contains("dns_filter"));
    EXPECT_EQ(tree.at("settings").size(), kSettings.size());
    EXPECT_EQ(tree.at("settings").at("check_interval_seconds"), 30);
    EXPECT_EQ(tree.at("settings").at("idle_threshold_seconds"), 300);
    EXPECT_EQ(tree.at("chat_widget").size(), kChatWidget.size());
    EXPECT_EQ(tree.at("chat_widget").at("days"), json::array({"monday"}));  // an array is never merged into
}
