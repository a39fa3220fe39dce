// The whole program with the scripted engine in place of the real one: the
// script is the file ORVANE_ENGINE_SCRIPT names.  Everything else is the
// program as it ships.
#include <cstdlib>
#include <string>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "fakes/drift_engine.h"

int main(int argc, char** argv) {
    orvane::app::BootOptions options;
    options.shell = orvane::test::entry_shell();
    const char* script = std::getenv("ORVANE_ENGINE_SCRIPT");
    if (script && *script)
        options.engine_factory = [path = std::string(script)](orvane::ConfigManager& config) {
            return std::shared_ptr<orvane::AIEngine>(orvane::fakes::DriftEngine::from_file(path, config));
        };
    return orvane::app::program_main(argc, argv, options);
}
