// The developer handlers of layout and feedback asks; timers, sync cadence and phone push.
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/layout_handlers.h"

namespace orvane::gui::dev_tools {

void register_layout_timer_handlers(HandlerRegistry& r) { register_layout_audit_handlers(r); }

}  // namespace orvane::gui::dev_tools
