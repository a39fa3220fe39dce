// The developer handlers of rule and setting conflicts; nudges and enforcement.
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_conflict_nudge_handlers(HandlerRegistry& r) { (void)r; }

}  // namespace orvane::gui::dev_tools
