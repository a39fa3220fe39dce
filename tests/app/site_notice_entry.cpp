// The whole program over the OS layer's fake, with a browser in front and
// one copy of the browser extension registered before it starts (claimed
// as Chrome, its character personal).  It prints one JSON line {"port",
// "token", "install"} (the token from the fake credential store), then runs
// as it ships, agent access included.
//
// Without ORVANE_SITE_E2E_ROOT set it is the program as it ships (the
// first-config self-test runs that way).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "agent/agent_access.h"
#include "agent/client_registry.h"
#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;

constexpr const char* kInstall = "install-e2e-0001";

json register_browser(const std::string& root) {
    ConfigManager config(root + "/config.json");
    agent::LocalClientRegistry registry(config);
    const auto code = registry.connect_browser();
    registry.claim_browser(code.client.id, kInstall, "Google Chrome");
    registry.set_browser_character(code.client.id, "personal");
    config.save();
    return json{{"port", agent::configured_port(config)}, {"token", code.token}, {"install", kInstall}};
}

}  // namespace

int main(int argc, char** argv) {
    const char* root = std::getenv("ORVANE_SITE_E2E_ROOT");
    std::unique_ptr<os::fake::FakePlatform> fake;
    if (root && *root) {
        fake = std::make_unique<os::fake::FakePlatform>();
        fake->processes.add(4711, "chrome");
        os::fake::FakeWindow window;
        window.id = 71;
        window.pid = 4711;
        window.title = "A page - Google Chrome";
        fake->presence.set_foreground(window);
        os::set_platform(&fake->platform);
        std::printf("%s\n", dump(register_browser(root), -1, false).c_str());
        std::fflush(stdout);
    }
    app::BootOptions options;
    options.shell = test::entry_shell();
    const int rc = app::program_main(argc, argv, options);
    if (fake) os::set_platform(nullptr);
    return rc;
}
