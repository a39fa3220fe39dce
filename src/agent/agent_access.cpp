#include "agent/agent_access.h"

#include <mutex>

#include "agent/client_registry.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"

namespace orvane::agent {

std::shared_ptr<PairingDesk> pairing_desk(ConfigManager& config) {
    static std::mutex mu;
    static std::shared_ptr<PairingDesk> desk;
    static const ConfigManager* made_for = nullptr;
    std::lock_guard lock(mu);
    // The program has one configuration; a desk made over another one (a
    // test's earlier configuration) is never handed out.
    if (!desk || made_for != &config) {
        desk = std::make_shared<PairingDesk>(config, get_registry(config));
        made_for = &config;
    }
    return desk;
}

int configured_port(const ConfigManager& config) {
    const int port = settings::mcp_port.get(config);
    return port > 0 ? port : MCP_DEFAULT_PORT;
}

std::unique_ptr<OrvaneMCP> start_agent_access(ConfigManager& config, Providers providers, bool selftest) {
    if (!settings::mcp_server_enabled.get(config)) return nullptr;
    // A self-test runs beside a live copy and changes nothing: it opens no
    // port (the live copy may hold it) and never migrates the old token.
    if (selftest) {
        log::info("MCP server not started: a self-test opens no port");
        return nullptr;
    }
    try {
        std::shared_ptr<LocalClientRegistry> registry = get_registry(config, /*migrate=*/true);
        auto server = std::make_unique<OrvaneMCP>(std::string(), std::move(providers), registry, pairing_desk(config));
        server->start(configured_port(config));
        return server;
    } catch (const std::exception& e) {
        // Our own sentence (the port), never anything a client sent.
        log::warningf("MCP server failed to start: %s", std::string(e.what()));
        return nullptr;
    }
}

}  // namespace orvane::agent
