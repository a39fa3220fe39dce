// What the main window asks of the parts the start-up makes after it:
// agent access, the planning side and the companion's check-ins.  Each is an
// interface the program implements (app/agent_access_wiring.cpp,
// app/planning_wiring.cpp, app/chat_wiring.h) and hands to the window once
// the part exists (`Dashboard::attach_agent_access`, `attach_planning`,
// `attach_checkins`); until then, and in a test window that attaches none,
// the window works without it: Settings shows agent access as off and has
// no planning switches, the export has no plans, a saved check-in schedule
// restarts nothing.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/window/dashboard/page_links.h"

class QWidget;

namespace orvane::agent {
class LocalClientRegistry;
class PairingDesk;
}  // namespace orvane::agent
namespace orvane::planning {
class PlanningClients;
struct ConnectedApp;
}  // namespace orvane::planning

namespace orvane::gui::dashboard {

// What agent access tells Settings: the port, the agent token (empty when
// it cannot be had) and whether the server is up.
struct AgentConnectInfo {
    int port = 0;
    std::string token;
    bool running = false;
};

// Agent access as the window reaches it, on the GUI thread.
class AgentAccessLink {
public:
    virtual ~AgentAccessLink() = default;
    // Starts or stops the server to match the setting.
    virtual void apply_toggle() = 0;
    // The port, token and state; `create` mints the agent client again
    // after a revoke.
    virtual AgentConnectInfo connect_info(bool create) = 0;
    // The local client registry (the old agent token is migrated into it,
    // except in a self-test); throws once agent access has ended.
    virtual std::shared_ptr<agent::LocalClientRegistry> registry() = 0;
    // The one pairing desk; null once agent access has ended.
    virtual std::shared_ptr<agent::PairingDesk> desk() = 0;
};

// The developer pretend planning app: the connected apps and its record.
using PretendPlanner = std::pair<std::shared_ptr<planning::PlanningClients>, planning::ConnectedApp>;

// The planning side as the window reaches it.
class PlanningLink {
public:
    virtual ~PlanningLink() = default;
    // The developer pretend planning app, registered the first time it is
    // asked for; throws when the registry cannot be had.
    virtual PretendPlanner pretend_planner() = 0;
    // Every stored plan proposal, for the one-file export (may throw).
    virtual std::vector<json> plan_proposals() = 0;
    // The two planning switches of one non-browser client's Settings card;
    // null for none.
    virtual QWidget* client_planning_block(std::shared_ptr<planning::PlanningClients> registry,
                                           const planning::ConnectedApp& client, QWidget* parent) = 0;
    // The Companion activity window's Undo: plan undos go to the planning
    // side, the rest to the change dispatcher.
    virtual void undo_activity_changes(const json& changes) = 0;
};

// The companion's check-ins as the window reaches them: their schedule was
// saved (the Settings page's Save or the companion's own), so their timer
// reads the interval and the switch again.
class CheckinLink {
public:
    virtual ~CheckinLink() = default;
    virtual void schedule_saved() = 0;
};

// The parts as the wiring census reads them off the window: the running
// program hands each over before the census is taken.
struct LaterParts {
    AgentAccessLink* agent_access = nullptr;
    PlanningLink* planning = nullptr;
    CheckinLink* checkins = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("agent_access", agent_access);
        c.required("planning", planning);
        c.required("checkins", checkins);
    }
};

}  // namespace orvane::gui::dashboard
