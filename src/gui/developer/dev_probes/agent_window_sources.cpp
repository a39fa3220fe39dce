#include "gui/developer/dev_probes/agent_window_sources.h"

#include <QPointer>

#include "agent/agent_access.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "ai/ai_engine.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "data/mission_store.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/window/dashboard/dashboard.h"
#include "monitor/browser_seam.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dev_probes {

namespace {

using dashboard::Dashboard;

std::function<std::shared_ptr<agent::LocalClientRegistry>()> registry_of(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    return [w]() -> std::shared_ptr<agent::LocalClientRegistry> {
        dashboard::AgentAccessLink* link = w ? w->agent_access() : nullptr;
        return link ? link->registry() : nullptr;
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
    s.bridge = program_bridge_call;
    return s;
}

PairingSources pairing_sources(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    PairingSources s;
    s.desk = [w]() -> std::shared_ptr<agent::PairingDesk> {
        dashboard::AgentAccessLink* link = w ? w->agent_access() : nullptr;
        return link ? link->desk() : nullptr;
    };
    s.registry = registry_of(window);
    s.port = port_of(window);
    s.hold_cards = [w](bool hold) {
        if (w) w->agent_access_settings()->hold_pairing_cards(hold);
    };
    s.refresh_client_settings = on_section(window, &agent_settings::AgentAccessSettings::refresh_local_clients);
    s.bridge = program_bridge_call;
    s.knock = pair_knock;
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
    s.browsers = &window.browsers();
    s.desk = [w]() -> std::shared_ptr<agent::PairingDesk> {
        dashboard::AgentAccessLink* link = w ? w->agent_access() : nullptr;
        return link ? link->desk() : nullptr;
    };
    s.refresh_local_clients = on_section(window, &agent_settings::AgentAccessSettings::refresh_local_clients);
    s.refresh_extension_get = [w] {
        if (w) w->refresh_extension_get();
    };
    s.open_browser_diagnostics = on_section(window, &agent_settings::AgentAccessSettings::open_browser_diagnostics);
    if (window.browser_nudges())
        s.queue_sentence = [w](const std::string& sentence) -> std::pair<std::string, QString> {
            agent::BrowserNudgeStore* queue = w ? w->browser_nudges() : nullptr;
            if (!queue) throw std::runtime_error("the browser nudge queue is gone");
            const auto n = queue->enqueue(sentence, agent::NUDGE_DEFAULT_SOURCE, "nudge");
            return {n ? n->id : std::string(), hold_sentence(queue->hold_reason(n ? n->kind : "nudge"))};
        };
    if (MonitorThread* monitor = window.monitor(); monitor && monitor->ai_ptr())
        s.vision_cost = [w]() -> QStringList {
            MonitorThread* m = w ? w->monitor() : nullptr;
            std::shared_ptr<AIEngine> engine = m ? m->ai_ptr() : nullptr;
            if (!engine)
                return {QStringLiteral("  no AI engine in this session, so every notice goes out on the clock alone")};
            return vision_cost_lines(*engine);
        };
    // The start-up leaves the offer's forced preview among the developer
    // section's actions (the offer belongs to the intervention handlers).
    if (window.developer() && window.developer()->action("_preview_extension_offer"))
        s.preview_extension_offer = [w] {
            if (!w || !w->developer()) return;
            const auto* preview = w->developer()->action("_preview_extension_offer");
            if (preview && *preview) (*preview)(*w);
        };
    return s;
}

QStringList vision_cost_lines(AIEngine& engine) {
    QStringList l;
    std::vector<std::shared_ptr<Provider>> chain;
    try {
        chain = engine.chain_for("classify_activity");
    } catch (const std::exception&) {
        chain.clear();
    }
    int seeing = 0;
    for (const auto& p : chain) {
        if (!p) continue;
        std::string name;
        try {
            name = p->name();
        } catch (const std::exception&) {
            name.clear();
        }
        if (name == "rule_based") continue;
        ++seeing;
        bool available = false;
        try {
            available = p->is_available();
        } catch (const std::exception&) {
            available = false;
        }
        l << QStringLiteral("  provider ") + (name.empty() ? QStringLiteral("?") : QString::fromStdString(name)) +
                 QStringLiteral("        ") +
                 (available ? QStringLiteral("available") : QStringLiteral("not available, so no look and no charge"));
    }
    if (seeing == 0)
        l << QStringLiteral(
            "  nothing in the chain can see a screen (Fully local mode does not), so the notice goes out on the "
            "clock alone");
    if (auto* full = dynamic_cast<ai::AIEngine*>(&engine)) {
        try {
            const json st = full->vision_cache_stats();
            l << QStringLiteral(
                     "  shared vision cache   %1 hits, %2 misses. The look is the same one the drift path takes, so "
                     "whichever goes first pays.")
                     .arg(st.value("hits", 0LL))
                     .arg(st.value("misses", 0LL));
        } catch (const std::exception&) {
        }
    }
    return l;
}

NudgeSources nudge_sources(Dashboard& window) {
    QPointer<Dashboard> w(&window);
    NudgeSources s;
    s.config = window.config();
    s.queue = [w]() -> agent::BrowserNudgeStore* { return w ? w->browser_nudges() : nullptr; };
    s.declared_activity = [w]() -> agent::DeclaredActivityStore* { return w ? w->declared_activity() : nullptr; };
    s.registry = registry_of(window);
    s.port = port_of(window);
    s.routing = [w] {
        if (!w) throw std::runtime_error("the window is gone");
        return w->browsers().focus->routing_snapshot(orvane::now());
    };
    s.apply_changes = [w](const json& changes) {
        if (!w) throw std::runtime_error("the window is gone");
        // As a chat reply the companion applies at once: its questions, toasts
        // and limits all run.
        w->dispatcher().apply_ai_changes(changes, change_sources::CHAT_AUTO);
    };
    s.bridge = program_bridge_call;
    return s;
}

}  // namespace orvane::gui::dev_probes
