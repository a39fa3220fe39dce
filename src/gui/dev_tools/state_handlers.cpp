// The developer handlers of state seeds, dumps and resets; the reminder tester; phone, brain dump and heard-from;
// window operations.
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_state_handlers(HandlerRegistry& r) { (void)r; }

}  // namespace orvane::gui::dev_tools
