#include "gui/preferences/sync/sync_install.h"

#include <QWidget>

namespace orvane::gui::sync {

SyncDriver* driver_of(QWidget& window) {
    return window.findChild<SyncDriver*>(QStringLiteral("syncDriver"), Qt::FindDirectChildrenOnly);
}

TimerPushBooking* timer_push_booking_of(QWidget& window) {
    return window.findChild<TimerPushBooking*>(QStringLiteral("timerPushBooking"), Qt::FindDirectChildrenOnly);
}

TabSyncLines* tab_sync_lines_of(QWidget& window) {
    return window.findChild<TabSyncLines*>(QStringLiteral("tabSyncLines"), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::sync
