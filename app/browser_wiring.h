// The companion's browser messages on the agent area: the connected browsers
// come from the client registry, the one in front from the browser focus
// layer's routing snapshot, and a ready message goes into the nudge queue
// the extension polls.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "agent/browser_message.h"
#include "gui/companion_chat/companion/day_seams.h"

namespace orvane {
struct BrowserServices;
class ConfigManager;
}
namespace orvane::agent {
class BrowserNudgeStore;
}

namespace orvane::app {

class BrowserMessagesOnQueue : public gui::companion::BrowserMessages {
public:
    // `browsers`: whose site focus names the browser in front (they outlive
    // this).  `connect_by_code`: the manual browser code (empty: nothing
    // happens).
    BrowserMessagesOnQueue(ConfigManager& config, const BrowserServices& browsers, agent::BrowserNudgeStore* queue,
                           std::function<void()> connect_by_code = {})
        : config_(config), browsers_(browsers), queue_(queue), connect_by_code_(std::move(connect_by_code)) {}

    bool present() const override { return queue_ != nullptr; }
    gui::companion::BrowserPlan plan(const std::string& text, const std::string& requested) override;
    gui::companion::BrowserPlan choose(const gui::companion::BrowserPlan& plan, std::size_t index) override;
    gui::companion::BrowserSent send(const gui::companion::BrowserPlan& plan) override;
    std::string ask_sentence(const gui::companion::BrowserPlan& plan) override;
    std::string refusal_sentence(const gui::companion::BrowserPlan& plan,
                                 const std::optional<gui::companion::BrowserSent>& sent) override;
    std::string sent_sentence(const gui::companion::BrowserSent& sent) override;
    std::string connect_steps() override { return agent::CONNECT_STEPS; }
    void connect_by_code() override {
        if (connect_by_code_) connect_by_code_();
    }

private:
    // The full plan behind the last one handed out: the dispatcher plans,
    // maybe chooses, then sends, one message at a time on the GUI thread.
    agent::Plan& matching(const gui::companion::BrowserPlan& plan);

    ConfigManager& config_;
    const BrowserServices& browsers_;
    agent::BrowserNudgeStore* queue_;
    std::function<void()> connect_by_code_;
    agent::Plan last_;
    agent::Sent last_sent_;
    agent::SendGaps gaps_;
};

}  // namespace orvane::app
