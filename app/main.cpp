// Orvane: the main program's entry.  The program carries the desktop bridge
// too: `--mcp-bridge` anywhere among the arguments runs it instead.
#include "boot.h"
#include "bridge.h"
#include "core/shell_services.h"

int main(int argc, char** argv) {
    orvane::shell_services().bridge_main = orvane::mcp_bridge::main;
    return orvane::app::program_main(argc, argv);
}
