// The agent-access, pairing and browser probes' sources filled from the
// main window: the registry and the desk through the hooks the start-up
// hands over (read at the moment of use, so a hook attached after the page
// was built still counts), the declared activity store, and the Settings
// agent access section for its refreshes, its browser connect, its
// diagnostics and its pairing watch; the browser nudge queue, the monitor's
// engine and the offer preview the start-up attached.
#pragma once

#include "gui/developer/dev_probes/agent_probes.h"
#include "gui/developer/dev_probes/browser_probes.h"
#include "gui/developer/dev_probes/nudge_probes.h"
#include "gui/developer/dev_probes/pairing_probes.h"

namespace orvane {
class AIEngine;
}

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::dev_probes {

AgentSources agent_sources(dashboard::Dashboard& window);
PairingSources pairing_sources(dashboard::Dashboard& window);
BrowserSources browser_sources(dashboard::Dashboard& window);
NudgeSources nudge_sources(dashboard::Dashboard& window);

// The lines under "what a look would cost right now" for the monitor's
// engine: each provider of the activity chain that could take a look, and
// the shared vision cache.
QStringList vision_cost_lines(AIEngine& engine);

}  // namespace orvane::gui::dev_probes
