// The agent-access, pairing and browser probes as developer handlers.  The
// probe objects are made at the first press and kept as children of the
// window's developer controller, so a worker they started answers as long
// as the window lives.  Their detail boxes are modal; a test diverts them
// into a ScopedProbeBoxes instead.
#pragma once

#include <vector>

#include "gui/developer/dev_probes/detail_box.h"

namespace orvane::gui::dev_tools {

class DevTools;

// The probes' modal detail box over the window (or into the live
// ScopedProbeBoxes).
dev_probes::BoxRunner probe_box_runner(DevTools& dev);

// While one lives, the probes' detail boxes are recorded here instead of
// shown, and every box answers `answer` (false: closed, no action taken).
class ScopedProbeBoxes {
public:
    ScopedProbeBoxes();
    ~ScopedProbeBoxes();
    ScopedProbeBoxes(const ScopedProbeBoxes&) = delete;
    ScopedProbeBoxes& operator=(const ScopedProbeBoxes&) = delete;

    std::vector<dev_probes::DetailBox> boxes;
    bool answer = false;

private:
    ScopedProbeBoxes* previous_ = nullptr;
};

}  // namespace orvane::gui::dev_tools
