// The developer handlers of long-cycle AI; health check and rehearsals.
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/long_cycle.h"

namespace orvane::gui::dev_tools {

void register_forcing_health_handlers(HandlerRegistry& r) {
    register_forcing(r);
    register_health_rehearsals(r);
}

}  // namespace orvane::gui::dev_tools
