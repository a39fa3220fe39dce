// Agent access in the assembled program: the providers of each server over
// the stores, the monitor and the main window's GUI hop; the one
// AgentAccess, which the main window reaches as its `AgentAccessLink`
// (toggle, connect info, registry and desk), with the Settings pairing
// watch behind the window's start and stop.  The start-up runs the toggle once, before
// the hotkeys and the monitor thread start.
#pragma once

#include <memory>

#include "agent/agent_access.h"
#include "agent/status_record.h"

namespace orvane {
namespace gui::dashboard {
class Dashboard;
}
namespace planning {
class PlanningAccess;
}
}  // namespace orvane

namespace orvane::app {

struct AgentAccessWiring {
    gui::dashboard::Dashboard* window = nullptr;
    // The stores and the monitor's reads the tools use (the hop is added here).
    agent::PlainProviderInputs stores;
    // The window's one planning service (made before the server can ask).
    planning::PlanningAccess* planning = nullptr;
    bool selftest = false;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.part("stores", stores);
        c.required("planning", planning);
    }
};

// The providers of one server: the plain providers over `hop` (the status
// record built on the GUI thread), with the planning service.
agent::Providers agent_providers(const agent::PlainProviderInputs& stores, planning::PlanningAccess* planning,
                                 agent::RunOnGui hop);

// Makes agent access over the window's hop, hands it to the window and runs
// the toggle once.
std::shared_ptr<agent::AgentAccess> wire_agent_access(AgentAccessWiring in);

}  // namespace orvane::app
