// Puts the sync driver into the main window: the window's sync side (the
// state before the pages, the timers, the tab-open call, the local timer
// change, the phone's ring for a finished timer, the Settings section and
// the shutdown) all reach one SyncDriver, a child of the window.
#pragma once

#include "gui/preferences/sync/sync_install.h"
#include "gui/window/dashboard/frame_parts.h"

namespace orvane::gui::dashboard {
class Dashboard;
}  // namespace orvane::gui::dashboard

namespace orvane::gui::sync {

// The window's sync side over its driver; `options` reach the driver
// (the program's frame parts hold one over program_driver_options; tests
// inject a clock and a cycle).
class WindowSync : public dashboard::SyncSide {
public:
    explicit WindowSync(DriverOptions options) : options_(std::move(options)) {}

    void init_sync_state(dashboard::Dashboard& window) override;
    void setup_sync_timer(dashboard::Dashboard& window) override;
    void on_tab_changed_for_sync(dashboard::Dashboard& window, int index) override;
    void shutdown_sync(dashboard::Dashboard& window) override;
    QWidget* make_tab_sync_line(dashboard::Dashboard& window, const QString& align) override;
    void refresh_tab_sync_lines(dashboard::Dashboard& window) override;
    void open_sync_settings_from_tab(dashboard::Dashboard& window) override;
    void on_timer_changed_locally(dashboard::Dashboard& window) override;
    void timer_push_ring(dashboard::Dashboard& window, const json& timer) override;

private:
    DriverOptions options_;
};

// What the tab lines reach of this window.
TabLineHooks tab_line_hooks(dashboard::Dashboard& window, const DriverOptions& options);

// What the driver reaches of this window.
DriverWindow window_parts(dashboard::Dashboard& window);

}  // namespace orvane::gui::sync
