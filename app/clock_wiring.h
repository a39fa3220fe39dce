// The timers and the alarm clock as the start-up wires them: the Clock
// page over the program's one clock engine and the shared timer store.  The
// header builds its own timer pill over the window's timer store.
#pragma once

#include "gui/window/dashboard/neighbours.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
class TimerStore;
}  // namespace orvane

namespace orvane::app {

// The Reminders page over the window's reminder store, its deletes on the
// window's undo stack.
QWidget* make_reminders_tab(gui::dashboard::Dashboard& window, ConfigManager* config);

// The Clock page: a ClockPanel that shows `engine` (never a second one),
// with the window's way to report a local timer change and to come forward
// on a page, and the Reminders page as its Reminders sub-tab.  A panel that
// cannot be built logs "Clock tab build failed: %s" and the Reminders page
// alone stands as the Clock tab (`fail_panel`: a test makes every panel's
// build fail so).
gui::dashboard::PageBuilder clock_page(ConfigManager* config, ClockEngine* engine, TimerStore* store,
                                       bool fail_panel = false);

}  // namespace orvane::app
