// The window's side of the AGENT ACCESS (MCP) section: the section reaches
// the agent-access hooks the start-up attaches later, the declared activity
// store, the planning switches and the window's toasts through it; the
// pairing watch the toggle starts is the section's own.  The Claude Desktop
// card in it is the window's, and so is the Connect Claude press.
#include <memory>
#include <optional>

#include "agent/claude_extension.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/agent_settings/claude_card.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"

namespace orvane::gui::dashboard {

agent_settings::AgentAccessSettings* Dashboard::agent_access_settings() {
    if (agent_access_settings_) return agent_access_settings_;
    agent_settings::AgentAccessWindow a;
    a.config = config_;
    a.window = this;
    // Agent access and the planning side arrive after the window: each is
    // looked up at the moment of use.
    a.apply_toggle = [this] {
        AgentAccessLink* link = agent_access();
        if (!link) return false;
        link->apply_toggle();
        return true;
    };
    a.connect_info = [this](bool create) -> std::optional<agent_settings::ConnectInfo> {
        AgentAccessLink* link = agent_access();
        if (!link) return std::nullopt;
        const AgentConnectInfo info = link->connect_info(create);
        return agent_settings::ConnectInfo{info.port, info.token, info.running, info.token_place};
    };
    a.registry = [this]() -> std::optional<std::shared_ptr<agent::LocalClientRegistry>> {
        AgentAccessLink* link = agent_access();
        if (!link) return std::nullopt;
        return link->registry();
    };
    a.desk = [this]() -> std::optional<std::shared_ptr<agent::PairingDesk>> {
        AgentAccessLink* link = agent_access();
        if (!link) return std::nullopt;
        return link->desk();
    };
    a.declared_activity = [this] { return declared_activity_; };
    a.planning_block = [this](std::shared_ptr<planning::PlanningClients> registry, const planning::ConnectedApp& client,
                              QWidget* parent) -> QWidget* {
        PlanningLink* side = planning();
        return side ? side->client_planning_block(std::move(registry), client, parent) : nullptr;
    };
    a.claude_desktop_card = [this](QWidget* parent) { return claude_card()->build(parent); };
    // After a pairing answer: the card's status, and with it the Calendar's
    // Connect Claude button.
    a.refresh_claude_card = [this] { claude_card()->refresh(); };
    a.extension_block = [this](QWidget* parent) { return extension_get_block(parent); };
    a.refresh_extension_block = [this] { refresh_extension_get(); };
    agent_access_settings_ = new agent_settings::AgentAccessSettings(ui(), std::move(a), this);
    return agent_access_settings_;
}

agent_settings::ClaudeCard* Dashboard::claude_card() {
    if (claude_card_) return claude_card_;
    agent_settings::ClaudeCard::Hooks h;
    h.section = [this] { return agent_access_settings(); };
    h.refresh_calendar_button = [this] {
        if (CalendarLink* calendar = calendar_link()) calendar->refresh_claude_button();
    };
    h.steps = agent::claude_extension::machine_steps();
    claude_card_ = new agent_settings::ClaudeCard(ui(), std::move(h), this);
    return claude_card_;
}

void Dashboard::attach_agent_access(AgentAccessLink& link, QObject& owner) {
    agent_link_ = &link;
    agent_owner_ = &owner;
}

void Dashboard::attach_planning(PlanningLink& link, QObject& owner) {
    planning_link_ = &link;
    planning_owner_ = &owner;
}

void Dashboard::connect_claude() { claude_card()->connect_claude(); }

void Dashboard::start_pairing_watch(std::shared_ptr<agent::PairingDesk> desk) {
    agent_access_settings()->start_pairing_watch(std::move(desk));
}

void Dashboard::stop_pairing_watch() { agent_access_settings()->stop_pairing_watch(); }

void Dashboard::connect_browser_extension() { agent_access_settings()->connect_browser_extension(); }

}  // namespace orvane::gui::dashboard
