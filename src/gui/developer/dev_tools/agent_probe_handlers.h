// The agent-access, pairing and browser probes as developer handlers.  The
// probe objects are made at the first press and kept as children of the
// window's developer controller, so a worker they started answers as long
// as the window lives.  Their detail boxes are modal and run through the
// window's UI ports, where a test reads and answers them.
#pragma once

#include "gui/developer/dev_probes/detail_box.h"

namespace orvane::gui::dev_tools {

class DevTools;

// The probes' modal detail box over the window, run through its UI ports.
dev_probes::BoxRunner probe_box_runner(DevTools& dev);

}  // namespace orvane::gui::dev_tools
