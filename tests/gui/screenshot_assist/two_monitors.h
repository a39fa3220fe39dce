// Two monitors side by side on one Xvfb screen, as RandR 1.5 monitors
// (Xvfb's own Xinerama heads all start at 0,0).  The server keeps a
// monitor only while the connection that made it is open.
#pragma once

#include <memory>

namespace orvane::test {

struct MonitorRect {
    int x, y, width, height;
};

// The connection holding the monitors; null when they could not be set.
std::shared_ptr<void> hold_two_monitors(MonitorRect first, MonitorRect second);

}  // namespace orvane::test
