// The frame parts a test window is built with
// (gui/window/dashboard/frame_parts.h): pages go into the sidebar as they
// are, and each of the frame's actions is only counted.  A test that wants
// one of the real parts derives and hands that call to the area (the help,
// the palette, the tour, ...), as the program does.
#pragma once

#include <QString>
#include <QStringList>

#include "gui/window/dashboard/frame_parts.h"

namespace orvane::test {

class BareFrame : public gui::dashboard::FrameParts {
public:
    // The labels of the pages handed to wrap_page, in the window's order.
    QStringList wrapped;
    int palette_opens = 0;
    int shortcut_bindings = 0;
    int tours = 0;
    int directory_opens = 0;
    int teleprompter_toggles = 0;
    int phone_opens = 0;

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
};

// One shared bare frame, for the windows of tests that look at none of it.
inline BareFrame& bare_frame() {
    static BareFrame frame;
    return frame;
}

}  // namespace orvane::test
