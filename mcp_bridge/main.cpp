// OrvaneMCP: the bridge as a console program of its own.
#include <string>
#include <vector>

#include "bridge.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return orvane::mcp_bridge::main(args);
}
