// The timers and the alarm clock as the start-up wires them: the Clock
// page over the program's one clock engine and the shared timer store.  The
// header builds its own timer pill over the window's timer store.
#pragma once

#include "gui/dashboard/neighbours.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
class TimerStore;
}  // namespace orvane

namespace orvane::app {

// The Clock page: a ClockPanel that shows `engine` (never a second one),
// with the window's way to report a local timer change and to come forward
// on a page.  A panel that cannot be built logs "Clock tab build failed: %s"
// and leaves the page's placeholder.
gui::dashboard::PageBuilder clock_page(ConfigManager* config, ClockEngine* engine, TimerStore* store);

}  // namespace orvane::app
