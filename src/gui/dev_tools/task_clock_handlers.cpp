// The developer handlers of tasks and the companion; clocks, reminders and the splash.
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_task_clock_handlers(HandlerRegistry& r) { (void)r; }

}  // namespace orvane::gui::dev_tools
