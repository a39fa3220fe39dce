// The local client registry as the planning side's view of the connected
// apps (planning/planning_clients.h).
#pragma once

#include <memory>

#include "planning/planning_clients.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

struct LocalClient;

// The planning side's record of a registered client.
planning::ConnectedApp connected_app(const LocalClient& client);
// The client as the planning service sees a caller.
planning::PlanningClient planning_client(const LocalClient& client);

// Over the registry of that configuration; every call reads the stored
// clients afresh.
std::shared_ptr<planning::PlanningClients> planning_clients(ConfigManager& config);

}  // namespace orvane::agent
