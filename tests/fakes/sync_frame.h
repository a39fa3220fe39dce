// A test window's frame with the real sync side (the driver, its timers,
// the tab lines, the phone's ring) over another frame fake, BareFrame by
// default; `options` reach the driver (a clock, a cycle, a start delay).
// For test programs that link sync.
#pragma once

#include <utility>

#include "fakes/frame_parts.h"
#include "gui/window/dashboard/window_sync.h"

namespace orvane::test {

template <class Base = BareFrame, class Sync = gui::sync::WindowSync>
struct WithSync : Base {
    Sync real_sync;
    explicit WithSync(gui::sync::DriverOptions options = gui::sync::program_driver_options())
        : real_sync(std::move(options)) {}
    gui::dashboard::SyncSide& sync() override { return real_sync; }
};

}  // namespace orvane::test
