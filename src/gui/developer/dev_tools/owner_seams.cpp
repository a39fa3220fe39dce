// The developer buttons whose work belongs to agent access: the Claude
// card's checks answer (title, message, error) over the card's own state
// and the result dialog shows it.  The bridge check is handed the pretend
// planning app's key, which the planning side registers on first use.
#include <QPointer>
#include <QString>
#include <exception>
#include <memory>
#include <stdexcept>

#include "agent/client_registry.h"
#include "gui/preferences/agent_settings/claude_card.h"
#include "gui/preferences/agent_settings/claude_dev_checks.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "planning/planning_clients.h"

namespace orvane::gui::dev_tools {

namespace {

using agent_settings::DevResult;

// Runs one check of the card and shows its answer; a failure is said in
// the same dialog.
template <class Check>
void card_check(DevTools& dev, const QString& title, Check check) {
    try {
        agent_settings::ClaudeCard* card = dev.window().claude_card();
        if (!card) throw std::runtime_error("there is no Claude card in this window");
        const DevResult r = check(*card);
        dev.dev_result(r.title, r.message, r.error);
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("It failed: ") + QString::fromUtf8(e.what()), true);
    }
}

// The same for a check that runs on a thread of its own: its answer comes
// later, on the GUI thread.
template <class Start>
void card_check_later(DevTools& dev, const QString& title, Start start) {
    try {
        agent_settings::ClaudeCard* card = dev.window().claude_card();
        if (!card) throw std::runtime_error("there is no Claude card in this window");
        QPointer<DevTools> to(&dev);
        start(*card, [to](const DevResult& r) {
            if (to) to->dev_result(r.title, r.message, r.error);
        });
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("It failed: ") + QString::fromUtf8(e.what()), true);
    }
}

// The pretend planning app's key; throws when it cannot be had.
std::string pretend_key(dashboard::Dashboard& w) {
    dashboard::PlanningLink* side = w.planning();
    if (!side) throw std::runtime_error("there is no planning side in this window");
    const dashboard::PretendPlanner pretend = side->pretend_planner();
    dashboard::AgentAccessLink* access = w.agent_access();
    std::shared_ptr<agent::LocalClientRegistry> registry = access ? access->registry() : nullptr;
    if (!registry) throw std::runtime_error("agent access is not running");
    const std::string key = registry->token_for(pretend.second.client.id);
    if (key.empty()) throw std::runtime_error("this machine holds no key for the pretend app");
    return key;
}

}  // namespace

void register_owner_seams(HandlerRegistry& r) {
    r.add("_dev_claude_desktop_lines", [](DevTools& dev, const json&) {
        card_check(dev, QStringLiteral("Claude Desktop"), [](agent_settings::ClaudeCard& c) { return c.dev_lines(); });
    });
    r.add("_dev_check_bridge", [](DevTools& dev, const json&) {
        // The bridge runs on a thread of its own; the dialog comes when it answered.
        dashboard::Dashboard* w = &dev.window();
        card_check_later(dev, QStringLiteral("Claude Desktop bridge"),
                         [w](agent_settings::ClaudeCard& c, agent_settings::DevResultDone done) {
                             c.dev_check_bridge([w] { return pretend_key(*w); }, std::move(done));
                         });
    });
    r.add("_dev_claude_pair_card", [](DevTools& dev, const json&) {
        card_check(dev, QStringLiteral("Claude asks to pair (pretend)"),
                   [](agent_settings::ClaudeCard& c) { return c.dev_pair_card(); });
    });
    r.add("_dev_claude_open_bundle", [](DevTools& dev, const json&) {
        // The hand-over asks the desktop which app opens the file (a program
        // of its own), so it too runs on a thread of its own.
        card_check_later(dev, QStringLiteral("Claude extension"),
                         [](agent_settings::ClaudeCard& c, agent_settings::DevResultDone done) {
                             c.dev_open_bundle(std::move(done));
                         });
    });
}

}  // namespace orvane::gui::dev_tools
