// What the main window asks of the parts of its frame that live in folders
// of their own above it: the per-page help, the search palette with the
// window's keys, the guided tour, the directory of features, the
// teleprompter, the phone app card, the History page, the companion's
// review and activity windows, the Focus settings' windows, the Brain
// Dump's topic pass, the welcome interview run again, sync, the developer
// section and the small outside services (usage counts, sound previews,
// the update check).  Those folders build on the window, so the window
// reaches them through this interface, which the program implements over
// them (app/frame_parts.cpp) and hands to the window's constructor; it
// outlives the window.  Tests hand a fake
// (tests/fakes/frame_parts.h).
#pragma once

#include <QString>

#include "core/json.h"
#include "gui/window/dashboard/developer_section.h"

class QAbstractButton;
class QWidget;

namespace orvane {
class DictationDictionary;
class DictationHistory;
}  // namespace orvane

namespace orvane::gui::dashboard {

class Dashboard;

// Sync as the main window reaches it: its state before the pages, its
// timers, the tab-open call, the one-line status of the Notes and Brain
// Dump tabs, a timer changed here, the phone's ring and the quit's stop.
// The window's frame parts hand it over (FrameParts::sync); the program's
// is the sync driver's (gui/preferences/sync, `WindowSync`).
class SyncSide {
public:
    virtual ~SyncSide() = default;

    // Before the pages: reopening the last tab already fires the tab-open
    // call.  A second call changes nothing.
    virtual void init_sync_state(Dashboard& window) = 0;
    // Once the window's minute timer runs: sync's cadence and the timers'
    // changes that open its hot window.
    virtual void setup_sync_timer(Dashboard& window) = 0;
    virtual void on_tab_changed_for_sync(Dashboard& window, int index) = 0;
    // The quit's stop (the wipe's too); a second call changes nothing.
    virtual void shutdown_sync(Dashboard& window) = 0;
    // The one-line sync status of the Notes and Brain Dump tabs (align
    // "left" or "right"); null when there is none.
    virtual QWidget* make_tab_sync_line(Dashboard& window, const QString& align) = 0;
    // Repaints those lines (the account's signed-out pill and block call it
    // when the session changes), and their Turn on (the phone app card's).
    virtual void refresh_tab_sync_lines(Dashboard& window) = 0;
    virtual void open_sync_settings_from_tab(Dashboard& window) = 0;
    // A timer changed on this computer (sync pushes it and moves the
    // phone's end-of-timer booking), and the phone's ring for a countdown
    // that ran out here (sent at once).
    virtual void on_timer_changed_locally(Dashboard& window) = 0;
    virtual void timer_push_ring(Dashboard& window, const json& timer) = 0;
};

// The window's small outside services: anonymous usage counts, a sound's
// preview and the update check with its message.  The program's is
// app/outreach_wiring.h `ProgramOutreach`.
class Outreach {
public:
    virtual ~Outreach() = default;

    // One usage event; counted only when the person said yes, and never
    // raises.
    virtual void track_usage(Dashboard& window, const QString& event) = 0;
    // The ABOUT section's "Check for updates": a forced check whose three
    // answers show as the update message or a toast; `button` (may be null)
    // stays disabled while the check runs.
    virtual void check_for_updates(Dashboard& window, QAbstractButton* button) = 0;
    // A newer release found by the start-up's quiet check: the update
    // message.
    virtual void on_update_available(Dashboard& window, const json& manifest) = 0;
    // A sound of the SOUNDS section, played whatever the sounds switch says.
    virtual void preview_sound(Dashboard& window, const QString& sound) = 0;
};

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
    // The History page of days, application time and co-working (scrolls
    // false: a block for a page that scrolls around it), which the Settings
    // page's History section and the Insights page hold; null for none (the
    // section is then left out).  Its repaint reaches every one built.
    virtual QWidget* make_history_tab(Dashboard& window, bool scrolls) = 0;
    virtual void refresh_history(Dashboard& window) = 0;

    // Companion settings: the review of the adaptive proposals and the log
    // of the companion's changes, each run over the window.
    virtual void open_adaptive_review(Dashboard& window) = 0;
    virtual void open_companion_activity(Dashboard& window) = 0;

    // Focus & wellbeing settings: the Rera summoned now, the dictation
    // dictionary window over a store (modal) and the dictation history
    // popup over a store (shown centred, answered; null when none shows).
    virtual void show_helm(Dashboard& window) = 0;
    virtual void open_dictation_dictionary_window(Dashboard& window, DictationDictionary& store) = 0;
    virtual QWidget* show_dictation_history_popup(Dashboard& window, DictationHistory& history) = 0;
    // The Brain Dump's topic pass in the background, armed once the
    // window's timers run.
    virtual void setup_brain_dump_topic_timer(Dashboard& window) = 0;
    // The welcome interview run again from Settings, modal over the window
    // (throws when it cannot be made or run).
    virtual void run_onboarding_wizard(Dashboard& window) = 0;

    // Sync, the same one for the window's whole life.
    virtual SyncSide& sync() = 0;

    // The developer section and its probes, the same one for the window's
    // whole life; null for a build without it (developer_section.h).
    virtual DeveloperSection* developer() = 0;
    // Usage counts, sound previews and the update check, the same for the
    // window's whole life.
    virtual Outreach& outreach() = 0;
};

}  // namespace orvane::gui::dashboard
