// The frame parts a test window is built with
// (gui/window/dashboard/frame_parts.h): pages go into the sidebar as they
// are, each of the frame's actions is only counted, and sync and the
// outreach are left out (their calls kept too).  A test that wants one of
// the real parts derives and hands that call to the area (the help, the
// palette, the tour, ...), as the program does; WithHelp and WithSync
// (help_frame.h, sync_frame.h) are the real help and the real sync;
// DeveloperFrame (developer_frame.h) has the real developer section.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"

#include "gui/window/dashboard/frame_parts.h"

class QAbstractButton;

namespace orvane::test {

// Sync left out: no driver, no tab lines; each call is only counted.
class BareSync : public gui::dashboard::SyncSide {
public:
    int tab_line_repaints = 0;
    int settings_opens = 0;
    int timer_changes = 0;
    int shutdowns = 0;
    // Each timer the phone's ring was asked for.
    std::vector<json> rings;

    void init_sync_state(gui::dashboard::Dashboard&) override {}
    void setup_sync_timer(gui::dashboard::Dashboard&) override {}
    void on_tab_changed_for_sync(gui::dashboard::Dashboard&, int) override {}
    void shutdown_sync(gui::dashboard::Dashboard&) override { ++shutdowns; }
    QWidget* make_tab_sync_line(gui::dashboard::Dashboard&, const QString&) override { return nullptr; }
    void refresh_tab_sync_lines(gui::dashboard::Dashboard&) override { ++tab_line_repaints; }
    void open_sync_settings_from_tab(gui::dashboard::Dashboard&) override { ++settings_opens; }
    void on_timer_changed_locally(gui::dashboard::Dashboard&) override { ++timer_changes; }
    void timer_push_ring(gui::dashboard::Dashboard&, const json& timer) override { rings.push_back(timer); }
};

// The intervention handlers' previews as a test answers them.
struct ScriptedPreviews : gui::dashboard::NudgePreviews {
    std::function<void(const QString& message)> nudge;
    std::function<void(const QString& app, const QString& process, const QString& message)> countdown;
    void preview_triggered_nudge(const QString& message) override {
        if (nudge) nudge(message);
    }
    void preview_enforce_countdown(const QString& app, const QString& process, const QString& message) override {
        if (countdown) countdown(app, process, message);
    }
};

// A developer section without its page (no DEVELOPER section is built):
// the actions kept by name, the pulses and the results' titles recorded
// ("error: " before an error's), the previews a test hands it.
class BareDeveloper : public gui::dashboard::DeveloperSection {
public:
    std::map<std::string, Action> actions;
    QStringList toasts;
    QStringList results;
    gui::dashboard::NudgePreviews* previews = nullptr;

    gui::surfaces::CollapsibleSection* build_section(gui::dashboard::Dashboard&, const QString&, QWidget*) override {
        return nullptr;
    }
    int reflow_columns(gui::dashboard::Dashboard&, int) override { return 2; }
    void toast(gui::dashboard::Dashboard&, const QString& message, bool error) override {
        toasts << (error ? QStringLiteral("error: ") : QString()) + message;
    }
    void result(gui::dashboard::Dashboard&, const QString& title, const QString&, bool error) override {
        results << (error ? QStringLiteral("error: ") : QString()) + title;
    }
    void add_action(const std::string& name, Action action) override { actions[name] = std::move(action); }
    const Action* action(const std::string& name) const override {
        const auto it = actions.find(name);
        return it == actions.end() ? nullptr : &it->second;
    }
    gui::dashboard::NudgePreviews* nudge_previews() const override { return previews; }
};

// The outreach left out: nothing is sent, checked or played; each call is
// kept.
class BareOutreach : public gui::dashboard::Outreach {
public:
    // Each usage event, each update check's button, each newer release's
    // manifest and each previewed sound, in order.
    std::vector<QString> usage;
    std::vector<QAbstractButton*> update_checks;
    std::vector<json> updates;
    QStringList sounds;

    void track_usage(gui::dashboard::Dashboard&, const QString& event) override { usage.push_back(event); }
    void check_for_updates(gui::dashboard::Dashboard&, QAbstractButton* button) override {
        update_checks.push_back(button);
    }
    void on_update_available(gui::dashboard::Dashboard&, const json& manifest) override {
        updates.push_back(manifest);
    }
    void preview_sound(gui::dashboard::Dashboard&, const QString& sound) override { sounds << sound; }
};

class BareFrame : public gui::dashboard::FrameParts {
public:
    BareSync bare_sync;
    BareOutreach bare_outreach;
    // The labels of the pages handed to wrap_page, in the window's order.
    QStringList wrapped;
    int palette_opens = 0;
    int shortcut_bindings = 0;
    int tours = 0;
    int directory_opens = 0;
    int teleprompter_toggles = 0;
    int phone_opens = 0;
    int history_repaints = 0;
    // The developer section the window is handed; none unless a test sets one.
    gui::dashboard::DeveloperSection* developer_section = nullptr;
    int review_opens = 0;
    int activity_opens = 0;
    int helms = 0;
    int topic_timers = 0;
    int wizard_runs = 0;
    // The stores the two dictation windows were asked for (no window shows).
    std::vector<DictationDictionary*> dictionary_windows;
    std::vector<DictationHistory*> history_popups;

    QWidget* wrap_page(gui::dashboard::Dashboard&, QWidget* page, const QString& label, const QString&,
                       bool) override {
        wrapped << label;
        return page;
    }
    void show_tab_help(gui::dashboard::Dashboard&, const QString&) override {}
    void refresh_help_links(gui::dashboard::Dashboard&) override {}
    void mark_all_tab_help_read(gui::dashboard::Dashboard&) override {}
    void on_tour_link(gui::dashboard::Dashboard&) override {}
    void open_command_palette(gui::dashboard::Dashboard&) override { ++palette_opens; }
    void bind_shortcuts(gui::dashboard::Dashboard&) override { ++shortcut_bindings; }
    void start_dashboard_tour(gui::dashboard::Dashboard&) override { ++tours; }
    void open_features_directory(gui::dashboard::Dashboard&) override { ++directory_opens; }
    void toggle_teleprompter(gui::dashboard::Dashboard&) override { ++teleprompter_toggles; }
    void open_phone_app(gui::dashboard::Dashboard&) override { ++phone_opens; }
    // No History page (the Settings section is left out); its repaint counted.
    QWidget* make_history_tab(gui::dashboard::Dashboard&, bool) override { return nullptr; }
    void refresh_history(gui::dashboard::Dashboard&) override { ++history_repaints; }
    void open_adaptive_review(gui::dashboard::Dashboard&) override { ++review_opens; }
    void open_companion_activity(gui::dashboard::Dashboard&) override { ++activity_opens; }
    void show_helm(gui::dashboard::Dashboard&) override { ++helms; }
    void open_dictation_dictionary_window(gui::dashboard::Dashboard&, DictationDictionary& store) override {
        dictionary_windows.push_back(&store);
    }
    QWidget* show_dictation_history_popup(gui::dashboard::Dashboard&, DictationHistory& history) override {
        history_popups.push_back(&history);
        return nullptr;
    }
    void setup_brain_dump_topic_timer(gui::dashboard::Dashboard&) override { ++topic_timers; }
    void run_onboarding_wizard(gui::dashboard::Dashboard&) override { ++wizard_runs; }
    gui::dashboard::SyncSide& sync() override { return bare_sync; }
    gui::dashboard::DeveloperSection* developer() override { return developer_section; }
    gui::dashboard::Outreach& outreach() override { return bare_outreach; }
};

// The bare frame with a bare developer section.
struct BareDeveloperFrame : BareFrame {
    BareDeveloper bare_developer;
    BareDeveloperFrame() { developer_section = &bare_developer; }
};

// One shared bare frame, for the windows of tests that look at none of it.
inline BareFrame& bare_frame() {
    static BareFrame frame;
    return frame;
}

}  // namespace orvane::test
