// Puts the sync driver into the main window: the window's sync hooks (the
// state before the pages, the timers, the tab-open hook, the local timer
// change, the phone's ring for a finished timer, the Settings section and
// the shutdown) all reach one SyncDriver, a child of the window.
#pragma once

#include "gui/preferences/sync/sync_driver.h"
#include "gui/preferences/sync/tab_sync_lines.h"
#include "gui/preferences/sync/timer_push_booking.h"

namespace orvane::gui::dashboard {
class Dashboard;
struct WindowHooks;
}  // namespace orvane::gui::dashboard

namespace orvane::gui::sync {

// Fills the sync hooks; `options` reach the driver (tests inject a clock
// and a cycle).
void install(dashboard::WindowHooks& hooks, DriverOptions options = {});

// The window's driver (made by its first sync hook); null before that and
// after the window is gone.
SyncDriver* driver_of(dashboard::Dashboard& window);

// The window's phone-ring booking (made with the driver); null before that.
TimerPushBooking* timer_push_booking_of(dashboard::Dashboard& window);

// The window's tab sync lines (made with the driver); null before that.
TabSyncLines* tab_sync_lines_of(dashboard::Dashboard& window);

// What the tab lines reach of this window.
TabLineHooks tab_line_hooks(dashboard::Dashboard& window, const DriverOptions& options = {});

// What the driver reaches of this window.
DriverWindow window_parts(dashboard::Dashboard& window);

}  // namespace orvane::gui::sync
