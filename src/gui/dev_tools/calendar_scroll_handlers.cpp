// The developer handlers of calendar and planned blocks; scroll and wheel.
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_calendar_scroll_handlers(HandlerRegistry& r) { (void)r; }

}  // namespace orvane::gui::dev_tools
