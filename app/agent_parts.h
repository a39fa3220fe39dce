// Agent access and the browser extension's one offer: the server over the
// stores, the monitor's reads and the window's dispatcher (started when the
// person switched it on), and the offer the intervention handlers show.
#pragma once

#include <memory>

#include "monitor/browser_seam.h"

namespace orvane {
class BrainDumpLibrary;
class ConfigManager;
class MonitorThread;
}  // namespace orvane
namespace orvane::agent {
class AgentAccess;
}
namespace orvane::planning {
class PlanningAccess;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::interventions {
class Interventions;
}

namespace orvane::app {

struct Stores;

// Agent access over the window's hop, handed to the window, its toggle run
// once (a taken port is logged and the program runs on without it); a
// self-test opens no port and never migrates the old agent token.
std::shared_ptr<agent::AgentAccess> start_agent_access(gui::dashboard::Dashboard& window, ConfigManager& config,
                                                       Stores& stores, MonitorThread& monitor,
                                                       BrainDumpLibrary& brain_dump,
                                                       planning::PlanningAccess& planning, bool selftest);

// The browser extension's one offer: the gate asks the pairing desk (when
// one was made), "Show me" opens the picker over the window.
void offer_the_extension(gui::interventions::Interventions& handlers, ConfigManager& config,
                         const BrowserServices& browsers, std::weak_ptr<agent::AgentAccess> access,
                         gui::dashboard::Dashboard& window);

}  // namespace orvane::app
