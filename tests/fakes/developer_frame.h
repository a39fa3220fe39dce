// A test window's frame with the real developer section
// (gui/developer/dev_tools), over the bare frame or another fake: the
// DEVELOPER section of Settings, its pulse and result dialog, and the
// developer actions the palette and the section's buttons run.
#pragma once

#include "fakes/frame_parts.h"
#include "gui/developer/dev_tools/dev_tools.h"

namespace orvane::test {

template <class Base = BareFrame>
class WithDeveloper : public Base {
public:
    gui::dev_tools::DeveloperTools tools;

    WithDeveloper() { this->developer_section = &tools; }
};

using DeveloperFrame = WithDeveloper<>;

}  // namespace orvane::test
