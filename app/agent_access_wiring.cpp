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

namespace {

// Agent access as the window reaches it, a child of the window.  It runs
// on the GUI thread; once agent access is gone (the end of the start-up
// function) it answers as a server that is off.
class AgentAccessForWindow final : public QObject, public gui::dashboard::AgentAccessLink {
public:
    AgentAccessForWindow(Dashboard& window, std::weak_ptr<agent::AgentAccess> access)
        : QObject(&window), access_(std::move(access)) {}

    void apply_toggle() override {
        if (auto a = access_.lock()) a->apply_toggle();
    }
    gui::dashboard::AgentConnectInfo connect_info(bool create) override {
        gui::dashboard::AgentConnectInfo out;
        if (auto a = access_.lock()) {
            const agent::ConnectInfo info = a->connect_info(create);
            out = {info.port, info.token, info.running, info.token_place};
        }
        return out;
    }
    std::shared_ptr<agent::LocalClientRegistry> registry() override {
        auto a = access_.lock();
        if (!a) throw std::runtime_error("agent access has ended");
        return a->registry();
    }
    std::shared_ptr<agent::PairingDesk> desk() override {
        auto a = access_.lock();
        return a ? a->desk() : nullptr;
    }

private:
    std::weak_ptr<agent::AgentAccess> access_;
};

}  // namespace

agent::Providers agent_providers(const agent::PlainProviderInputs& stores, planning::PlanningAccess* planning,
                                 agent::RunOnGui hop) {
    agent::Providers providers = agent::plain_providers(stores, std::move(hop));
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
    // What each server is handed, read once by the census: a set over the
    // same hop, never used.
    wiring::note("Providers", agent_providers(in.stores, in.planning, parts.hop));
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

    auto* link = new AgentAccessForWindow(*window, access);
    window->attach_agent_access(*link, *link);

    access->apply_toggle();
    return access;
}

}  // namespace orvane::app
