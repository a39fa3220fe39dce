// Orvane: the main program's entry.  The program carries the desktop bridge
// too: `--mcp-bridge` anywhere among the arguments runs it instead.
#include "bridge.h"
#include "core/shell_services.h"
#include "core/telemetry.h"
#include "program.h"
#include "safety/restore_staging.h"

int main(int argc, char** argv) {
    orvane::app::BootOptions options;
    options.shell.bridge_main = orvane::mcp_bridge::main;
    options.shell.track = orvane::telemetry::track;
    options.shell.apply_pending_restore = [](const std::string& root, const std::string& data_dir) {
        return orvane::safety::restore_staging::apply_pending(root, data_dir);
    };
    orvane::app::Program program(argc, argv, std::move(options));
    return program.run();
}
