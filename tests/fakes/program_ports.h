// The program's own ports, for a window whose boxes, pickers and safety
// operations a test leaves alone (they behave as they do in the program;
// such a test never reaches them).  Tests that answer or look at them use
// tests/fakes/ui_ports.h instead.
#pragma once

#include "gui/window/dashboard/real_ui_ports.h"

namespace orvane::test {

inline gui::controls::UiPorts& program_ports() {
    static gui::dashboard::RealUiPorts ports;
    return ports;
}

}  // namespace orvane::test
