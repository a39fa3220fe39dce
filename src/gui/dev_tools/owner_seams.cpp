// The developer buttons whose work belongs to agent access: the Claude
// checks answer (title, message, error) and the result dialog shows it.
// What they need of agent access (the registry, the desk, the port) comes
// through the window's hooks, which the start-up fills; without them a
// press says agent access is not here.
#include <QString>
#include <exception>
#include <memory>
#include <stdexcept>

#include "agent/claude_desktop.h"
#include "agent/client_registry.h"
#include "core/caught.h"
#include "gui/agent_settings/claude_dev_checks.h"
#include "gui/dashboard/dashboard.h"
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"
#include "planning/planning_clients.h"

namespace orvane::gui::dev_tools {

namespace {

using agent_settings::DevResult;

inline constexpr char kNoAgentAccess[] = "Agent access is not running, so there is nothing to check against.";

void show(DevTools& dev, const DevResult& r) { dev.dev_result(r.title, r.message, r.error); }

void failed(DevTools& dev, const QString& title, const std::exception& e) {
    dev.dev_result(title, QStringLiteral("It failed: ") + QString::fromUtf8(e.what()), true);
}

int agent_port(dashboard::Dashboard& w) {
    auto& hooks = w.hooks();
    if (!hooks.mcp_connect_info) return 0;
    return hooks.mcp_connect_info(w, false).port;
}

// The registry, or a throw that says why there is none.
std::shared_ptr<agent::LocalClientRegistry> registry_of(dashboard::Dashboard& w) {
    auto& hooks = w.hooks();
    std::shared_ptr<agent::LocalClientRegistry> registry =
        hooks.local_client_registry ? hooks.local_client_registry(w) : nullptr;
    if (!registry) throw std::runtime_error(kNoAgentAccess);
    return registry;
}

void desktop_lines(DevTools& dev, const json&) {
    const QString title = QStringLiteral("Claude Desktop");
    try {
        auto& w = dev.window();
        const auto setup = [&w]() -> QString {
            const auto registry = registry_of(w);
            const agent::DesktopConnection c = agent::connect(*registry);
            if (c.key.empty()) return {};
            return QString::fromStdString(agent::config_snippet(c.key, agent_port(w)));
        };
        show(dev, agent_settings::dev_claude_desktop_lines(setup, QString::fromStdString(agent::config_path())));
    } catch (const std::exception& e) {
        failed(dev, title, e);
    }
}

void check_bridge(DevTools& dev, const json&) {
    const QString title = QStringLiteral("Claude Desktop bridge");
    try {
        auto& w = dev.window();
        agent_settings::BridgeCheck check;
        check.pretend_key = [&w]() -> std::string {
            auto& hooks = w.hooks();
            if (!hooks.pretend_planner) throw std::runtime_error("there is no pretend planning app in this build");
            const dashboard::PretendPlanner pretend = hooks.pretend_planner(w);
            const std::string key = registry_of(w)->token_for(pretend.second.client.id);
            if (key.empty()) throw std::runtime_error("this machine holds no key for the pretend app");
            return key;
        };
        check.command = agent::bridge_command();
        check.port = agent_port(w);
        show(dev, agent_settings::dev_check_bridge(check));
    } catch (const std::exception& e) {
        failed(dev, title, e);
    }
}

void pair_card(DevTools& dev, const json&) {
    const QString title = QStringLiteral("Claude asks to pair (pretend)");
    try {
        auto& w = dev.window();
        auto& hooks = w.hooks();
        std::shared_ptr<agent::PairingDesk> desk = hooks.pairing_desk ? hooks.pairing_desk(w) : nullptr;
        if (!desk) throw std::runtime_error(kNoAgentAccess);
        show(dev, agent_settings::dev_claude_pair_card(&w, *desk, agent_port(w)));
    } catch (const std::exception& e) {
        failed(dev, title, e);
    }
}

void open_bundle(DevTools& dev, const json&) {
    try {
        show(dev, agent_settings::dev_claude_open_bundle());
    } catch (const std::exception& e) {
        failed(dev, QStringLiteral("Claude extension"), e);
    }
}

}  // namespace

void register_owner_seams(HandlerRegistry& r) {
    r.add("_dev_claude_desktop_lines", desktop_lines);
    r.add("_dev_check_bridge", check_bridge);
    r.add("_dev_claude_pair_card", pair_card);
    r.add("_dev_claude_open_bundle", open_bundle);
}

}  // namespace orvane::gui::dev_tools
