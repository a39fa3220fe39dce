#include "core/shell_services.h"

namespace orvane {

std::optional<std::vector<std::string>> bridge_arguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    bool bridge = false;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
        if (args.back() == "--mcp-bridge") bridge = true;
    }
    if (!bridge) return std::nullopt;
    return args;
}

}  // namespace orvane
