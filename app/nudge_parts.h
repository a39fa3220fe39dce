// The intervention handlers and the block countdown's driver, over the
// monitor and the window: what the handlers are given, how they meet the
// window, the countdown's clock on the GUI thread, and the first nudge
// card's warm-up.
#pragma once

#include <memory>

#include "core/shell_services.h"
#include "gui/nudges/interventions/interventions.h"

class QObject;

namespace orvane {
class ConfigManager;
class MonitorThread;
}  // namespace orvane
namespace orvane::drift {
class DriftJudge;
}
namespace orvane::monitor_steps {
struct ProgramSteps;
}
namespace orvane::gui::block_countdown {
class BlockCountdownDriver;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::learned_rules {
class LearnedRules;
}

namespace orvane::app {

struct Stores;

// What the handlers are given: the stores, the monitor's engine and its
// operations (an enforcement noted by the drift judgement), the window's
// ways (Today, the chat, the wrap-up, calm down), sounds and usage counts.
gui::interventions::Inputs intervention_inputs(ConfigManager& config, Stores& stores, MonitorThread& monitor,
                                               std::shared_ptr<drift::DriftJudge> drift,
                                               gui::dashboard::Dashboard& window,
                                               gui::learned_rules::LearnedRules* learned, const UsageTrack& track);

// The handlers over the monitor and the window: a reminder the nudge card
// would hold back shows as a capsule, and the window's manual warnings show
// as cards.
void connect_the_interventions(gui::interventions::Interventions& handlers, MonitorThread& monitor,
                               gui::dashboard::Dashboard& window);

// The block countdown driver: the monitor registers countdowns, the driver
// runs their clock here on the GUI thread (a child of the window, started).
gui::block_countdown::BlockCountdownDriver* start_block_driver(gui::controls::UiPorts& ui, ConfigManager& config,
                                                                Stores& stores, MonitorThread& monitor,
                                                                const monitor_steps::ProgramSteps& steps,
                                                                gui::interventions::Interventions* handlers,
                                                                gui::dashboard::Dashboard& window);

// The first nudge card of a run pays for its fonts, styles and pixmaps; one
// built and thrown away soon after a start with the window pays that early,
// so a real card meets its construction budget.
void warm_the_nudge_card(gui::controls::UiPorts& ui, QObject& owner);

}  // namespace orvane::app
