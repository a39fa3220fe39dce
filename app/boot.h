// The whole program as one function: main() calls it with nothing set, and
// a test entry calls it with its own parts (a scripted engine) so the
// assembled program runs exactly as it ships.
#pragma once

#include <functional>

#include "core/shell_services.h"
#include "dictation/backend_access.h"
#include "monitor/ai_seam.h"

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::app {

// Where the program's parts note being made and let go: `event` is "made",
// "let go" (by hand, before the end) or "dropped" (as the program's members
// go); `part` names the member.
using PartTrace = std::function<void(const char* event, const char* part)>;

struct BootOptions {
    // What main() knows before the program exists: the desktop bridge, a
    // staged restore and usage events, each filled by main() or the test entry.
    ShellServices shell;
    // How the one AI engine is built; empty for the real engine.
    AIEngineFactory engine_factory;
    // The account token dictation sends; empty for the signed-in session's.
    dictation::TokenSource account_token;
    // A test entry's answers to the boxes, pickers and safety operations
    // (it outlives the run); none: the program's own.
    gui::controls::UiPorts* ui_ports = nullptr;
    // Told of every part made and let go (a test reads the order); empty
    // in the program as it ships.
    PartTrace part_trace;
    // A test entry's Clock page whose panel fails to build (the Reminders
    // page alone stands in).
    bool fail_clock_panel = false;
};

// Starts the program (or the desktop bridge), runs its event loop and shuts
// it down; the process's exit code.
int program_main(int argc, char** argv, const BootOptions& options = {});

}  // namespace orvane::app
