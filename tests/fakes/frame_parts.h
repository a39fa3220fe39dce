// The frame parts a test window is built with
// (gui/window/dashboard/frame_parts.h): pages go into the sidebar as they
// are, each of the frame's actions is only counted, and sync is left out
// (its calls counted too).  A test that wants one of the real parts derives
// and hands that call to the area (the help, the palette, the tour, ...),
// as the program does; WithHelp and WithSync (help_frame.h, sync_frame.h)
// are the real help and the real sync.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/json.h"

#include "gui/window/dashboard/frame_parts.h"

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

class BareFrame : public gui::dashboard::FrameParts {
public:
    BareSync bare_sync;
    // The labels of the pages handed to wrap_page, in the window's order.
    QStringList wrapped;
    int palette_opens = 0;
    int shortcut_bindings = 0;
    int tours = 0;
    int directory_opens = 0;
    int teleprompter_toggles = 0;
    int phone_opens = 0;
    int history_repaints = 0;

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
    gui::dashboard::SyncSide& sync() override { return bare_sync; }
};

// One shared bare frame, for the windows of tests that look at none of it.
inline BareFrame& bare_frame() {
    static BareFrame frame;
    return frame;
}

}  // namespace orvane::test
