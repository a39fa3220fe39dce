// The developer buttons whose handlers are still to come, grouped by the
// work that owns them.  Each group's lines go when its handlers land.
#include "gui/dev_tools/catalogue.h"

namespace orvane::gui::dev_tools {

const std::vector<std::string>& awaited_handlers() {
    static const std::vector<std::string> names = {
        // window surfaces
        "toggle_teleprompter",
        "_quiet_set",
        "_dnd_clear_mutes",
        "_maybe_show_analytics_ask",
        "_show_quiet_checkin",
        "_preview_welcome_back",

        // the shell
        "_restart_as_admin",

        // the day's dialogs
        "_open_calm_down_dialog",
        "_offer_post_mission_choice",
        "_open_wins",

        // learning cards
        "_preview_ambient_card",

        // state seeds, dumps and resets
        "_dev_force_friction_prompt",
        "_dev_dump_self_care_breaks",
        "_dev_calm_down_suggestion",
        "_dev_dump_mission",
        "_dev_dump_stats",
        "_dev_dump_memories",
        "_dev_pause_state_across_surfaces",
        "_dev_reset_reflection_flag",
        "_dev_reset_adaptive_cooldown",
        "_dev_reset_consolidation_cooldown",
        "_dev_check_block_hours",
        "_dev_preview_block_hours_dialog",
        "_dev_preview_finished_window_row",
        "_dev_preview_companion_hours",
        "_dev_show_part_rules",
        "_dev_brain_dump_archive_stale",
        "_dev_seed_mission_history",
        "_dev_last_run_end",
        "_dev_crash_recovery_toast",
        "_dev_check_disk_space",
        "_dev_force_encrypted_backup",
        "_dev_seed_focus_profile",
        "_dev_seed_learning_cards",
        "_dev_fold_learning_decks",
        "_dev_send_test_usage_ping",
        "_dev_push_os_share",
        "_dev_open_quick_capture",

        // reminder tester
        "_dev_open_reminder_tester",

        // phone, brain dump and heard-from
        "_dev_open_phone_app_card",
        "_dev_preview_phone_app_intro",
        "_dev_reset_phone_app_intro",
        "_dev_seed_brain_dump_month",
        "_dev_clear_brain_dump_samples",
        "_dev_assign_brain_dump_topics",
        "_dev_brain_dump_topics_state",
        "_dev_send_heard_from_now",
        "_dev_reset_heard_from_stamp",
    };
    return names;
}

}  // namespace orvane::gui::dev_tools
