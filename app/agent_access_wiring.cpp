#include "agent_access_wiring.h"

#include <QPointer>
#include <stdexcept>

#include "agent/client_registry.h"
#include "agent/pairing_desk.h"
#include "core/slot_census.h"
#include "gui/window/dashboard/dashboard.h"
#include "core/handover.h"

namespace orvane::app {

using gui::dashboard::Dashboard;

agent::Providers agent_providers(const agent::PlainProviderInputs& stores, planning::PlanningAccess* planning,
                                 agent::RunOnGui hop) {
    agent::PlainProviderInputs in = stores;
    in.run_on_gui = std::move(hop);
    agent::Providers providers = agent::plain_providers(in);
    if (planning) providers.planning = [planning] { return planning; };
    return providers;
}

std::shared_ptr<agent::AgentAccess> wire_agent_access(AgentAccessWiring in) {
    wiring::note("AgentAccessWiring", in);
    Dashboard* window = in.window;
    QPointer<Dashboard> w(window);
    agent::AgentAccessParts parts;
    parts.config = in.stores.config;
    parts.selftest = in.selftest;
    // Store and window work hops to the GUI thread; changes reach the
    // window's dispatcher there.
    parts.hop = agent::hop_through([w](std::function<void()> fn) {
        on_gui_while(w, std::move(fn));
    });
    parts.providers = [stores = in.stores, planning = in.planning](agent::RunOnGui hop) {
        return agent_providers(stores, planning, std::move(hop));
    };
    parts.start_pairing_watch = [w](std::shared_ptr<agent::PairingDesk> desk) {
        if (w) w->start_pairing_watch(std::move(desk));
    };
    parts.stop_pairing_watch = [w] {
        if (w) w->stop_pairing_watch();
    };
    wiring::note("AgentAccessParts", parts);
    auto access = std::make_shared<agent::AgentAccess>(std::move(parts));

    // The hooks run on the GUI thread; once agent access is gone (the end of
    // the start-up function) they do nothing.
    std::weak_ptr<agent::AgentAccess> weak = access;
    auto& hooks = window->hooks();
    hooks.mcp_apply_toggle = [weak](Dashboard&) {
        if (auto a = weak.lock()) a->apply_toggle();
    };
    hooks.mcp_connect_info = [weak](Dashboard&, bool create) {
        gui::dashboard::AgentConnectInfo out;
        if (auto a = weak.lock()) {
            const agent::ConnectInfo info = a->connect_info(create);
            out = {info.port, info.token, info.running};
        }
        return out;
    };
    hooks.local_client_registry = [weak](Dashboard&) -> std::shared_ptr<agent::LocalClientRegistry> {
        auto a = weak.lock();
        if (!a) throw std::runtime_error("agent access has ended");
        return a->registry();
    };
    hooks.pairing_desk = [weak](Dashboard&) -> std::shared_ptr<agent::PairingDesk> {
        auto a = weak.lock();
        return a ? a->desk() : nullptr;
    };

    access->apply_toggle();
    return access;
}

}  // namespace orvane::app
