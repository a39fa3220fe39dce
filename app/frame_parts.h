// The parts of the main window's frame the program hands its constructor:
// the per-page help, the search palette and the window's keys, the guided
// tour, the directory of features, the teleprompter, the phone app card, the
// History page, the companion's review and activity windows, the Focus
// settings' windows, the Brain Dump's topic pass, the welcome interview
// again, sync, the developer section and the outreach, each its area's own.
#pragma once

#include <QObject>

#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/window/dashboard/window_sync.h"
#include "outreach_wiring.h"
#include "gui/window/dashboard/frame_parts.h"

namespace orvane::app {

class ProgramFrame final : public gui::dashboard::FrameParts {
public:
    // `track`: the program's usage events (its shell services).
    explicit ProgramFrame(const UsageTrack& track) : outreach_(track) {}
    QWidget* wrap_page(gui::dashboard::Dashboard& window, QWidget* page, const QString& label, const QString& gear,
                       bool help) override;
    void show_tab_help(gui::dashboard::Dashboard& window, const QString& label) override;
    void refresh_help_links(gui::dashboard::Dashboard& window) override;
    void mark_all_tab_help_read(gui::dashboard::Dashboard& window) override;
    void on_tour_link(gui::dashboard::Dashboard& window) override;
    void open_command_palette(gui::dashboard::Dashboard& window) override;
    void bind_shortcuts(gui::dashboard::Dashboard& window) override;
    void start_dashboard_tour(gui::dashboard::Dashboard& window) override;
    void open_features_directory(gui::dashboard::Dashboard& window) override;
    void toggle_teleprompter(gui::dashboard::Dashboard& window) override;
    void open_phone_app(gui::dashboard::Dashboard& window) override;
    // Days, application time (the monitor's statistics) and co-working.
    QWidget* make_history_tab(gui::dashboard::Dashboard& window, bool scrolls) override;
    void refresh_history(gui::dashboard::Dashboard& window) override;
    // The companion's activity window and the review of adaptive
    // suggestions (app/companion_wiring.h).
    void open_adaptive_review(gui::dashboard::Dashboard& window) override;
    void open_companion_activity(gui::dashboard::Dashboard& window) override;
    // The Rera over the companion window the window holds, and dictation's
    // two windows.
    void show_helm(gui::dashboard::Dashboard& window) override;
    void open_dictation_dictionary_window(gui::dashboard::Dashboard& window, DictationDictionary& store) override;
    QWidget* show_dictation_history_popup(gui::dashboard::Dashboard& window, DictationHistory& history) override;
    // Captures get their topics named in the background.
    void setup_brain_dump_topic_timer(gui::dashboard::Dashboard& window) override;
    // The real welcome interview over the window.
    void run_onboarding_wizard(gui::dashboard::Dashboard& window) override;
    // The driver of cycles, its timers and the Settings section with its
    // consent sheets.
    gui::dashboard::SyncSide& sync() override { return sync_; }
    // The DEVELOPER section of Settings with its probes and actions; the
    // start-up hands it the intervention previews and adds the actions of
    // the parts it makes after the window.
    gui::dashboard::DeveloperSection* developer() override { return &developer_; }
    gui::dev_tools::DeveloperTools& developer_tools() { return developer_; }
    gui::dashboard::Outreach& outreach() override { return outreach_; }

private:
    gui::sync::WindowSync sync_{gui::sync::program_driver_options()};
    gui::dev_tools::DeveloperTools developer_;
    ProgramOutreach outreach_;
};

}  // namespace orvane::app
