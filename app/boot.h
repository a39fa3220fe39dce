// The whole program as one function: main() calls it with nothing set, and
// a test entry calls it with its own parts (a scripted engine) so the
// assembled program runs exactly as it ships.
#pragma once

#include "monitor/ai_seam.h"

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::app {

struct BootOptions {
    // How the one AI engine is built; empty for the real engine.
    AIEngineFactory engine_factory;
    // A test entry's answers to the boxes, pickers and safety operations
    // (it outlives the run); none: the program's own.
    gui::controls::UiPorts* ui_ports = nullptr;
};

// Starts the program (or the desktop bridge), runs its event loop and shuts
// it down; the process's exit code.
int program_main(int argc, char** argv, const BootOptions& options = {});

}  // namespace orvane::app
