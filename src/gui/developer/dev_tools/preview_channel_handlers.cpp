// The developer handlers of overlay and block previews; backend channels; shell, tour and capsule previews.
#include <functional>
#include <string>

#include "gui/developer/dev_tools/channel_simulations.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/overlay_previews.h"
#include "gui/developer/dev_tools/probe_kit.h"
#include "gui/developer/dev_tools/shell_previews.h"

namespace orvane::gui::dev_tools {

namespace {

OverlayPreviews& overlays(DevTools& dev) {
    return kept_probe<OverlayPreviews>(dev, "devOverlayPreviews", [](DevTools& d) { return new OverlayPreviews(d); });
}

ChannelSimulations& channels(DevTools& dev) {
    return kept_probe<ChannelSimulations>(dev, "devChannelSimulations",
                                          [](DevTools& d) { return new ChannelSimulations(d); });
}

ShellPreviews& shell(DevTools& dev) {
    return kept_probe<ShellPreviews>(dev, "devShellPreviews", [](DevTools& d) { return new ShellPreviews(d); });
}

void add(HandlerRegistry& r, const char* name, void (ShellPreviews::*method)()) {
    r.add(name, [method](DevTools& dev, const json&) { (shell(dev).*method)(); });
}

void add(HandlerRegistry& r, const char* name, void (OverlayPreviews::*method)()) {
    r.add(name, [method](DevTools& dev, const json&) { (overlays(dev).*method)(); });
}

void add(HandlerRegistry& r, const char* name, void (ChannelSimulations::*method)()) {
    r.add(name, [method](DevTools& dev, const json&) { (channels(dev).*method)(); });
}

// A handler that calls one routine with a fixed name.
void add(HandlerRegistry& r, const char* name, void (ChannelSimulations::*method)(const std::string&),
         const char* which) {
    r.add(name, [method, which](DevTools& dev, const json&) { (channels(dev).*method)(which); });
}

}  // namespace

void register_preview_channel_handlers(HandlerRegistry& r) {
    // Overlay and block previews.
    r.add("_dev_preview_overlay", [](DevTools& dev, const json& arg) { overlays(dev).preview_overlay(arg); });
    add(r, "_dev_preview_reason_panel", &OverlayPreviews::preview_reason_panel);
    add(r, "_dev_preview_overlay_laptop", &OverlayPreviews::preview_overlay_laptop);
    add(r, "_dev_preview_overlay_other_monitor", &OverlayPreviews::preview_overlay_other_monitor);
    add(r, "_dev_amnesty_status", &OverlayPreviews::amnesty_status);
    add(r, "_dev_block_warning_sim", &OverlayPreviews::block_warning_sim);
    add(r, "_dev_block_held_sim", &OverlayPreviews::block_held_sim);
    add(r, "_dev_block_hold_sim", &OverlayPreviews::block_hold_sim);
    add(r, "_dev_block_status", &OverlayPreviews::block_status);
    r.add("_dev_self_care", [](DevTools& dev, const json& arg) { overlays(dev).self_care(text_arg(arg, "posture")); });

    // Backend channels: messages, surveys, daily reminders, the review ask,
    // the rating capsule and the first-launch note.
    using C = ChannelSimulations;
    add(r, "_dev_sim_direct_notification", &C::sim_notification, "direct");
    add(r, "_dev_sim_broadcast_notification", &C::sim_notification, "broadcast");
    add(r, "_dev_sim_action_notification", &C::sim_notification, "action");
    add(r, "_dev_sim_mailto_notification", &C::sim_notification, "mailto");
    add(r, "_dev_poll_notifications", &C::poll_notifications);
    add(r, "_dev_open_notifications_inbox", &C::open_notifications_inbox);
    add(r, "_dev_sim_session_expired", &C::sim_session_expired);
    add(r, "_dev_clear_session_expired", &C::clear_session_expired);
    add(r, "_dev_sim_survey", &C::sim_survey);
    add(r, "_dev_open_sample_survey", &C::open_sample_survey);
    add(r, "_dev_sim_answered_survey", &C::sim_answered_survey);
    add(r, "_dev_poll_surveys", &C::poll_surveys);
    add(r, "_dev_clear_surveys", &C::clear_surveys);
    add(r, "_dev_sim_finish_setup_reminder", &C::sim_daily_reminder, "finish_setup");
    add(r, "_dev_sim_no_mission_reminder", &C::sim_daily_reminder, "no_mission");
    add(r, "_dev_sim_sync_stuck_reminder", &C::sim_daily_reminder, "sync_stuck");
    add(r, "_dev_reset_daily_reminder_stamps", &C::reset_daily_reminder_stamps);
    add(r, "_dev_preview_review_ask", &C::preview_review_ask);
    add(r, "_dev_review_ask_state", &C::review_ask_state);
    add(r, "_dev_reset_review_ask", &C::reset_review_ask);
    add(r, "_dev_rating_capsule_show", &C::rating_capsule_show);
    add(r, "_dev_rating_capsule_dropdown", &C::rating_capsule_dropdown);
    add(r, "_dev_rating_capsule_state", &C::rating_capsule_state);
    add(r, "_dev_show_feedback_welcome", &C::show_feedback_welcome);
    add(r, "_dev_reset_feedback_welcome", &C::reset_feedback_welcome);

    // Shell, tour and capsule previews.
    add(r, "_dev_rerun_tour", &ShellPreviews::rerun_tour);
    add(r, "_dev_check_fullscreen", &ShellPreviews::check_fullscreen);
    add(r, "_dev_preview_capsule", &ShellPreviews::preview_capsule);
    add(r, "_dev_preview_capsule_every_monitor", &ShellPreviews::preview_capsule_every_monitor);
    add(r, "_dev_start_tab_tour", &ShellPreviews::start_tab_tour);
    add(r, "_dev_show_tray_notice", &ShellPreviews::show_tray_notice);
    add(r, "_dev_dnd_one_minute", &ShellPreviews::dnd_one_minute);
    add(r, "_dev_check_fullscreen_delayed", &ShellPreviews::check_fullscreen_delayed);
}

}  // namespace orvane::gui::dev_tools
