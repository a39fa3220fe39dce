// The sync parts a window holds once its sync side made them (the driver,
// the phone-ring booking, the tab sync lines), found among the window's
// children; the window's sync side itself is the frame's
// (gui/window/dashboard/window_sync.h).
#pragma once

#include "gui/preferences/sync/sync_driver.h"
#include "gui/preferences/sync/tab_sync_lines.h"
#include "gui/preferences/sync/timer_push_booking.h"

class QWidget;

namespace orvane::gui::sync {

// The window's driver (made by its first sync hook); null before that and
// after the window is gone.
SyncDriver* driver_of(QWidget& window);

// The window's phone-ring booking (made with the driver); null before that.
TimerPushBooking* timer_push_booking_of(QWidget& window);

// The window's tab sync lines (made with the driver); null before that.
TabSyncLines* tab_sync_lines_of(QWidget& window);

}  // namespace orvane::gui::sync
