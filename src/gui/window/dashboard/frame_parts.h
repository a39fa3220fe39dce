// What the main window asks of the parts of its frame that live in folders
// of their own above it: the per-page help, the search palette with the
// window's keys, the guided tour, the directory of features, the
// teleprompter and the phone app card.  Those folders build on the window,
// so the window reaches them through this interface, which the program
// implements over them (app/frame_parts.cpp) and hands to the window's
// constructor; it outlives the window.  Tests hand a fake
// (tests/fakes/frame_parts.h).
#pragma once

#include <QString>

class QWidget;

namespace orvane::gui::dashboard {

class Dashboard;

class FrameParts {
public:
    virtual ~FrameParts() = default;

    // Per-page help.  The page put into the sidebar for a page with a help
    // card or a settings gear: the page itself or a wrapper around it.
    virtual QWidget* wrap_page(Dashboard& window, QWidget* page, const QString& label, const QString& gear,
                               bool help) = 0;
    // A page's "?" (on the rail or anywhere else): the page comes forward
    // with its card.
    virtual void show_tab_help(Dashboard& window, const QString& label) = 0;
    // The rail's "Mark all as read" and tour links: shown as the read
    // markers say, and what each does.
    virtual void refresh_help_links(Dashboard& window) = 0;
    virtual void mark_all_tab_help_read(Dashboard& window) = 0;
    virtual void on_tour_link(Dashboard& window) = 0;

    // The search palette (the header's Search, Ctrl+K) and the window's
    // keyboard shortcuts, bound once the pages and the undo stack exist.
    virtual void open_command_palette(Dashboard& window) = 0;
    virtual void bind_shortcuts(Dashboard& window) = 0;

    // The guided tour of the window (a running one ends first).
    virtual void start_dashboard_tour(Dashboard& window) = 0;
    // All features, run modally over the window.
    virtual void open_features_directory(Dashboard& window) = 0;
    // The one shared teleprompter overlay, shown or hidden.
    virtual void toggle_teleprompter(Dashboard& window) = 0;
    // The phone app card, run modally over the window.
    virtual void open_phone_app(Dashboard& window) = 0;
};

}  // namespace orvane::gui::dashboard
