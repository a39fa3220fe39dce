// The developer handlers of browser nudges and sync.
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_browser_nudge_sync_handlers(HandlerRegistry& r) { (void)r; }

}  // namespace orvane::gui::dev_tools
