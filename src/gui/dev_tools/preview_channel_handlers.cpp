// The developer handlers of overlay and block previews; backend channels; shell, tour and capsule previews.
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_preview_channel_handlers(HandlerRegistry& r) { (void)r; }

}  // namespace orvane::gui::dev_tools
