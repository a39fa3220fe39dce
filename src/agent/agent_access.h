// Starting agent access at start-up: the registry (with its one-time
// migration, except in a self-test run beside a live copy), the one pairing
// desk of the process and the server on the configured port.
#pragma once

#include <memory>

#include "agent/tools.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

class OrvaneMCP;
class PairingDesk;
class LocalClientRegistry;

// The one desk of the process, made on first use over the configuration.
std::shared_ptr<PairingDesk> pairing_desk(ConfigManager& config);

// The port agent access listens on: `mcp_port`, 8377 when missing or 0.
int configured_port(const ConfigManager& config);

// A started server, or nothing when `mcp_server_enabled` is off or the port
// could not be bound ("MCP server failed to start: ..." is logged and the
// program runs on).  A self-test starts nothing: it opens no port and never
// migrates the old agent token.
std::unique_ptr<OrvaneMCP> start_agent_access(ConfigManager& config, Providers providers, bool selftest);

}  // namespace orvane::agent
