#include "gui/dev_probes/agent_window_sources.h"

#include <QPointer>

#include "agent/agent_access.h"
#include "agent/client_registry.h"
#include "data/mission_store.h"
#include "gui/agent_settings/agent_access_settings.h"
#include "gui/dashboard/dashboard.h"

namespace orvane::gui::dev_probes {

namespace {

using dashboard::Dashboard;

std::function<std::shared_ptr<agent::LocalClientRegistry>()> registry_of(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    return [w]() -> std::shared_ptr<agent::LocalClientRegistry> {
        if (!w || !w->hooks().local_client_registry) return nullptr;
        return w->hooks().local_client_registry(*w);
    };
}

std::function<int()> port_of(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    return [w] { return w && w->config() ? agent::configured_port(*w->config()) : 0; };
}

// Runs fn on the window's agent access section, when the window still lives.
std::function<void()> on_section(Dashboard& window, void (agent_settings::AgentAccessSettings::*fn)()) {
    QPointer<Dashboard> w(&window);
    return [w, fn] {
        if (w) (w->agent_access_settings()->*fn)();
    };
}

}  // namespace

AgentSources agent_sources(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    AgentSources s;
    s.registry = registry_of(window);
    s.port = port_of(window);
    s.declared_activity = [w]() -> agent::DeclaredActivityStore* { return w ? w->declared_activity() : nullptr; };
    s.refresh_client_settings = on_section(window, &agent_settings::AgentAccessSettings::refresh_local_clients);
    s.refresh_browsing_report = on_section(window, &agent_settings::AgentAccessSettings::refresh_browsing_report);
    s.connect_browser_extension = [w] {
        if (w) w->connect_browser_extension();
    };
    return s;
}

PairingSources pairing_sources(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    PairingSources s;
    s.desk = [w]() -> std::shared_ptr<agent::PairingDesk> {
        if (!w || !w->hooks().pairing_desk) return nullptr;
        return w->hooks().pairing_desk(*w);
    };
    s.registry = registry_of(window);
    s.port = port_of(window);
    s.hold_cards = [w](bool hold) {
        if (w) w->agent_access_settings()->hold_pairing_cards(hold);
    };
    s.refresh_client_settings = on_section(window, &agent_settings::AgentAccessSettings::refresh_local_clients);
    return s;
}

BrowserSources browser_sources(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    BrowserSources s;
    s.config = window.config();
    s.profiles = window.stores().profile_store;
    s.mission = [w]() -> json {
        MissionStore* store = w ? w->stores().mission_store : nullptr;
        if (!store) return json();
        const auto day = store->today_mission();
        return day ? day->to_json() : json();
    };
    s.declared_activity = [w]() -> agent::DeclaredActivityStore* { return w ? w->declared_activity() : nullptr; };
    s.registry = registry_of(window);
    s.desk = [w]() -> std::shared_ptr<agent::PairingDesk> {
        if (!w || !w->hooks().pairing_desk) return nullptr;
        return w->hooks().pairing_desk(*w);
    };
    s.refresh_local_clients = on_section(window, &agent_settings::AgentAccessSettings::refresh_local_clients);
    s.refresh_extension_get = [w] {
        if (w) w->refresh_extension_get();
    };
    s.open_browser_diagnostics = on_section(window, &agent_settings::AgentAccessSettings::open_browser_diagnostics);
    return s;
}

}  // namespace orvane::gui::dev_probes
