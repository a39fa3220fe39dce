#include "agent_parts.h"

#include <QPointer>

#include "agent/agent_access.h"
#include "agent/status_record.h"
#include "agent_access_wiring.h"
#include "core/config_manager.h"
#include "agent/browser_nudges.h"
#include "agent/declared_activity.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "extension_offer_wiring.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/window/dashboard/dashboard.h"
#include "monitor/monitor_thread.h"
#include "program.h"

namespace orvane::app {

std::shared_ptr<agent::AgentAccess> start_agent_access(gui::dashboard::Dashboard& window, ConfigManager& config,
                                                       Stores& stores, MonitorThread& monitor,
                                                       BrainDumpLibrary& brain_dump,
                                                       planning::PlanningAccess& planning, bool selftest) {
    AgentAccessWiring wiring;
    wiring.window = &window;
    wiring.selftest = selftest;
    agent::PlainProviderInputs& in = wiring.stores;
    in.config = &config;
    in.missions = stores.missions.get();
    in.context_thread = [m = &monitor] { return m->context_thread(); };
    in.monitor.wind_down = [m = &monitor] { return m->wind_down_status(); };
    in.monitor.time_block = [m = &monitor] { return m->time_blocks_status(); };
    in.declared_activity = stores.declared_activity.get();
    in.browser_nudges = stores.browser_nudges.get();
    in.brain_dump = &brain_dump;
    in.notes = stores.notes.get();
    //     The window's dispatcher applies the agents' change lists, on the
    //     GUI thread.
    in.applier = &window.dispatcher();
    // The one planning service, made on the GUI thread before the server
    // can call for it.
    wiring.planning = &planning;
    return wire_agent_access(std::move(wiring));
}

void offer_the_extension(gui::interventions::Interventions& handlers, ConfigManager& config,
                         const BrowserServices& browsers, std::weak_ptr<agent::AgentAccess> access,
                         gui::dashboard::Dashboard& window) {
    wire_extension_offer(handlers.inputs().shell,
                         {.config = &config,
                          .browsers = &browsers,
                          .desk = [weak = std::move(access)]() -> std::shared_ptr<agent::PairingDesk> {
                              auto a = weak.lock();
                              return a && a->desk_made() ? a->desk() : nullptr;
                          },
                          .open_picker =
                              [w = QPointer<gui::dashboard::Dashboard>(&window)] {
                                  if (w) w->open_extension_picker();
                              }});
}

}  // namespace orvane::app
