// A test window's frame with the real per-page help (the "?" wrappers, the
// cards, the rail's links) over another frame fake, BareFrame by default.
// For test programs that link the help.
#pragma once

#include "fakes/frame_parts.h"
#include "gui/window/help/tab_help.h"

namespace orvane::test {

template <class Base = BareFrame>
struct WithHelp : Base {
    QWidget* wrap_page(gui::dashboard::Dashboard& w, QWidget* page, const QString& label, const QString& gear,
                       bool help) override {
        return gui::help::tab_help_of(w).wrap_page(page, label, gear, help);
    }
    void show_tab_help(gui::dashboard::Dashboard& w, const QString& label) override {
        gui::help::show_tab_help(w, label);
    }
    void refresh_help_links(gui::dashboard::Dashboard& w) override { gui::help::refresh_help_links(w); }
    void mark_all_tab_help_read(gui::dashboard::Dashboard& w) override {
        gui::help::tab_help_of(w).mark_all_tab_help_read();
    }
    void on_tour_link(gui::dashboard::Dashboard& w) override { gui::help::tab_help_of(w).on_tour_link(); }
};

}  // namespace orvane::test
