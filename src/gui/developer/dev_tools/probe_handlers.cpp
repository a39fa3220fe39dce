// The handlers of the surface previews, the monitor readouts and the
// dictation bench, by name.  Each window's developer section gets one of
// each (children of its DevTools, made at the first press), over the
// window's sources and reporting through the section's result dialog.
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/probe_kit.h"
#include "gui/window/dashboard/dashboard.h"

namespace orvane::gui::dev_tools {

namespace {

dev_probes::SurfacePreviews& previews(DevTools& dev) {
    return kept_probe<dev_probes::SurfacePreviews>(dev, "devSurfacePreviews", [](DevTools& d) {
        return new dev_probes::SurfacePreviews(d.window().ui(), dev_probes::preview_sources(d.window()), dev_outlets(d));
    });
}

dev_probes::MonitorReadouts& readouts(DevTools& dev) {
    return kept_probe<dev_probes::MonitorReadouts>(dev, "devMonitorReadouts", [](DevTools& d) {
        return new dev_probes::MonitorReadouts(
            d.window().ui(), dev_probes::monitor_sources(d.window(), dev_probes::drift_holds_of(d.window())),
            dev_outlets(d));
    });
}

dev_probes::DictationBench& bench(DevTools& dev) {
    return kept_probe<dev_probes::DictationBench>(dev, "devDictationBench", [](DevTools& d) {
        return new dev_probes::DictationBench(d.window().ui(), dev_probes::dictation_sources(d.window()),
                                              dev_outlets(d));
    });
}

}  // namespace

void register_probe_handlers(HandlerRegistry& r) {
    using P = dev_probes::SurfacePreviews;
    using M = dev_probes::MonitorReadouts;
    using B = dev_probes::DictationBench;
    const auto preview = [&r](const char* name, void (P::*fn)()) {
        r.add(name, [fn](DevTools& dev, const json&) { (previews(dev).*fn)(); });
    };
    const auto monitor = [&r](const char* name, void (M::*fn)()) {
        r.add(name, [fn](DevTools& dev, const json&) { (readouts(dev).*fn)(); });
    };
    const auto dictation = [&r](const char* name, void (B::*fn)()) {
        r.add(name, [fn](DevTools& dev, const json&) { (bench(dev).*fn)(); });
    };

    preview("_dev_preview_quick_add", &P::preview_quick_add);
    preview("_dev_preview_helm", &P::preview_helm);
    preview("_dev_test_companion_changes", &P::test_companion_changes);
    preview("_dev_showcase_motion", &P::showcase_motion);
    preview("_dev_preview_autocomplete_confirm", &P::preview_autocomplete_confirm);
    preview("_dev_preview_celebrations", &P::preview_celebrations);
    preview("_dev_preview_shutdown_ritual", &P::preview_shutdown_ritual);
    preview("_dev_preview_screenshot_assist", &P::preview_screenshot_assist);
    preview("_dev_preview_clipboard", &P::preview_clipboard);
    preview("_dev_preview_dictation_history", &P::preview_dictation_history);
    preview("_dev_companion_schedule_today", &P::companion_schedule_today);
    preview("_dev_preview_export_choice", &P::preview_export_choice);
    preview("_dev_preview_text_transform", &P::preview_text_transform);
    preview("_dev_preview_write_into_field", &P::preview_write_into_field);
    preview("_dev_preview_rewrite_selection", &P::preview_rewrite_selection);
    preview("_dev_preview_selection_actions", &P::preview_selection_actions);
    preview("_dev_open_snippet_manager", &P::open_snippet_manager);
    preview("_dev_preview_deck_generator", &P::preview_deck_generator);
    preview("_dev_preview_find_deck", &P::preview_find_deck);
    preview("_dev_show_long_toast", &P::show_long_toast);
    preview("_dev_show_floating_message", &P::show_floating_message);
    preview("_dev_say_wherever", &P::say_wherever);
    preview("_dev_preview_audio_card", &P::preview_audio_card);
    preview("_dev_open_every_panel", &P::open_every_panel);
    preview("_dev_feedback_thanks", &P::feedback_thanks);
    r.add("_dev_sim_logon_start",
          [](DevTools& dev, const json& arg) { previews(dev).sim_logon_start(text_arg(arg, "window")); });

    monitor("_dev_busy_status", &M::busy_status);
    monitor("_dev_immersion_status", &M::immersion_status);
    monitor("_dev_preview_judged_window", &M::preview_judged_window);
    monitor("_dev_preview_sent_screenshot", &M::preview_sent_screenshot);
    monitor("_dev_roadmap_focus_tokens", &M::roadmap_focus_tokens);
    monitor("_dev_dump_context_thread", &M::dump_context_thread);
    monitor("_dev_start_away_test", &M::start_away_test);
    monitor("_dev_away_status", &M::away_status);
    monitor("_dev_mcp_selftest", &M::mcp_selftest);
    monitor("_dev_dns_filter_plan", &M::dns_filter_plan);
    monitor("_dev_managed_machine_check", &M::managed_machine_check);
    monitor("_dev_toggle_offline", &M::toggle_offline);
    monitor("_dev_toggle_call_state", &M::toggle_call_state);
    monitor("_dev_toggle_mute_all", &M::toggle_mute_all);
    monitor("_dev_ai_gate_report", &M::ai_gate_report);

    dictation("_dev_open_dictation_dictionary", &B::open_dictation_dictionary);
    dictation("_dev_dictation_backend", &B::dictation_backend);
    dictation("_dev_dictation_bench", &B::dictation_bench);
    dictation("_dev_dictation_typing_test", &B::dictation_typing_test);
    dictation("_dev_dictation_stopped_notice", &B::dictation_stopped_notice);
    dictation("_dev_dictation_gesture_readout", &B::dictation_gesture_readout);
    r.add("_dev_preview_hands_free_bubble", [](DevTools& dev, const json&) { bench(dev).preview_hands_free_bubble(); });
    dictation("_dev_toggle_dictation", &B::toggle_dictation);
    dictation("_dev_cloud_transcribe_status", &B::cloud_transcribe_status);
    dictation("_dev_reset_cloud_transcribe_state", &B::reset_cloud_transcribe_state);
    r.add("_dev_sim_cloud_transcribe_failure",
          [](DevTools& dev, const json& arg) { bench(dev).sim_cloud_transcribe_failure(text_arg(arg, "no_credits")); });
}

}  // namespace orvane::gui::dev_tools
