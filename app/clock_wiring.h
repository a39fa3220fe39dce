// The timers and the alarm clock as the start-up wires them: the Clock
// page over the program's one clock engine and the shared timer store, and
// the header pill, whose tick settles that store.
#pragma once

#include "gui/dashboard/neighbours.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
class TimerStore;
}  // namespace orvane

namespace orvane::gui::timer_pill {
class TimerPill;
}

namespace orvane::app {

// The Clock page: a ClockPanel that shows `engine` (never a second one),
// with the window's way to report a local timer change and to come forward
// on a page.  A panel that cannot be built logs "Clock tab build failed: %s"
// and leaves the page's placeholder.
gui::dashboard::PageBuilder clock_page(ConfigManager* config, ClockEngine* engine, TimerStore* store);

// The header pill at the right end of the window's header: its local changes
// go to the window's local-timer-change slot, its finished countdowns to the
// window's finished-timer slot.  Null when it could not be built (the header
// goes on without it).
gui::timer_pill::TimerPill* install_timer_pill(gui::dashboard::Dashboard& window, TimerStore* store);

}  // namespace orvane::app
