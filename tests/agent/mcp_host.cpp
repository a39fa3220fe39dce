// A host of the agent-access server for peers outside this program (the MCP
// SDK, the conformance suite, the benchmark): the server on a free port over
// a temporary configuration, the fake credential store and a real
// MissionStore seeded with a mission, with three clients: full access, one
// holding only "read", and Claude Desktop's.  It prints
//   {"port":N,"full":"…","read":"…","claude":"…"}
// on one line and serves until its standard input closes.  Lines on its
// standard input press the pairing desk's buttons, each answered by one
// JSON line:
//   open-app-door  opens the application door (as Connect Claude does)
//   allow          waits up to 60 s for a pending request and allows it
//
// ORVANE_HOST_EXTRA_CLIENTS=N registers N more agents (benchmarks: the
// token check visits every client).
#include <QCoreApplication>
#include <chrono>
#include <optional>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "agent/claude_desktop.h"
#include "agent/client_registry.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/status_record.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "fakes/private_home.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

int main(int argc, char** argv) {
    test::PrivateHome home("mcp-host");
    if (!home.valid()) return 1;
    QCoreApplication app(argc, argv);
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    MissionStore missions(dir.file("data/missions.json"));
    DailyMission day;
    day.main_goal = "Ship the quarterly draft";
    day.why = "Due Friday";
    Task outline;
    outline.title = "Outline the draft";
    day.tasks = {outline};
    missions.set_mission(day);

    auto registry = std::make_shared<agent::LocalClientRegistry>(config);
    const std::string full = registry->register_client("Host agent", "agent", {}, {"*"}).second;
    const std::string read = registry->register_client("Host reader", "agent", {}, {"read"}).second;
    const std::string claude = agent::connect(*registry).key;
    const char* extra = std::getenv("ORVANE_HOST_EXTRA_CLIENTS");
    for (int i = 0, n = extra ? std::atoi(extra) : 0; i < n; ++i)
        registry->register_client("Extra agent " + std::to_string(i), "agent", {}, {"read"});

    agent::PlainProviderInputs in;
    in.config = &config;
    in.missions = &missions;
    auto desk = std::make_shared<agent::PairingDesk>(config, registry);
    agent::OrvaneMCP server(std::string(), agent::plain_providers(in, {}), registry, desk);
    const int port = server.start(argc > 1 ? std::atoi(argv[1]) : 0);

    json line{{"port", port}, {"full", full}, {"read", read}, {"claude", claude}};
    std::cout << line.dump() << std::endl;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "open-app-door") {
            desk->open_app_door();
            std::cout << json{{"door", "open"}}.dump() << std::endl;
        } else if (command == "allow") {
            std::optional<agent::PairingRequest> pending;
            for (int i = 0; i < 600 && !(pending = desk->pending()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const bool allowed = pending && desk->allow(pending->id).has_value();
            std::cout << json{{"allowed", allowed}, {"app", pending ? pending->app : std::string()}}.dump()
                      << std::endl;
        }
    }
    server.stop();
    missions.flush();
    return 0;
}
