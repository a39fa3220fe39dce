// The agent-access, pairing and browser probes' sources filled from the
// main window: the registry and the desk through the hooks the start-up
// hands over (read at the moment of use, so a hook attached after the page
// was built still counts), the declared activity store, and the Settings
// agent access section for its refreshes, its browser connect, its
// diagnostics and its pairing watch.
#pragma once

#include "gui/dev_probes/agent_probes.h"
#include "gui/dev_probes/browser_probes.h"
#include "gui/dev_probes/pairing_probes.h"

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::dev_probes {

AgentSources agent_sources(dashboard::Dashboard& window);
PairingSources pairing_sources(dashboard::Dashboard& window);
BrowserSources browser_sources(dashboard::Dashboard& window);

}  // namespace orvane::gui::dev_probes
