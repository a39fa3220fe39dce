#include "browser_wiring.h"

#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "core/caught.h"
#include "core/clock.h"
#include "monitor/browser_seam.h"

namespace orvane::app {

namespace {

gui::companion::BrowserPlan outward(const agent::Plan& p) {
    gui::companion::BrowserPlan out;
    out.status = p.status;
    out.text = p.text;
    out.requested = p.requested;
    out.browser = p.label();
    for (const agent::Browser& b : p.choices) out.choices.push_back(b.label());
    return out;
}

gui::companion::BrowserSent outward(const agent::Sent& s) {
    return {s.ok, s.status, s.label, s.source};
}

}  // namespace

agent::Plan& BrowserMessagesOnQueue::matching(const gui::companion::BrowserPlan& plan) {
    // A plan that did not come from here (or was changed since) is taken as
    // the dispatcher holds it, with no browser behind it.
    if (plan.status != last_.status || plan.text != last_.text || plan.browser != last_.label()) {
        last_ = agent::Plan{};
        last_.status = plan.status;
        last_.text = plan.text;
        last_.requested = plan.requested;
    }
    return last_;
}

gui::companion::BrowserPlan BrowserMessagesOnQueue::plan(const std::string& text, const std::string& requested) {
    std::vector<agent::LocalClient> clients;
    try {
        clients = agent::LocalClientRegistry(config_).list_clients();
    } catch (...) {
        log_caught("browser message: client list");
    }
    json routing;
    try {
        routing = browsers_.focus->routing_snapshot(orvane::now());
    } catch (...) {
        log_caught("browser message: routing snapshot");
    }
    last_ = agent::plan(text, requested, clients, routing);
    last_sent_ = {};
    return outward(last_);
}

gui::companion::BrowserPlan BrowserMessagesOnQueue::choose(const gui::companion::BrowserPlan& plan, std::size_t index) {
    agent::Plan& p = matching(plan);
    if (index >= p.choices.size()) return outward(p);
    p.browser = p.choices[index];
    p.choices.clear();
    p.status = agent::plan_status::READY;
    return outward(p);
}

gui::companion::BrowserSent BrowserMessagesOnQueue::send(const gui::companion::BrowserPlan& plan) {
    agent::Plan& p = matching(plan);
    last_sent_ = agent::send(queue_, gaps_, &p);
    return outward(last_sent_);
}

std::string BrowserMessagesOnQueue::ask_sentence(const gui::companion::BrowserPlan& plan) {
    return agent::ask_sentence(matching(plan));
}

std::string BrowserMessagesOnQueue::refusal_sentence(const gui::companion::BrowserPlan& plan,
                                                     const std::optional<gui::companion::BrowserSent>& sent) {
    agent::Plan& p = matching(plan);
    if (!sent) return agent::refusal_sentence(&p);
    agent::Sent s = last_sent_;
    if (s.status != sent->status || s.ok != sent->ok) s = agent::Sent{sent->ok, sent->status, {}, {}, sent->browser, sent->source};
    return agent::refusal_sentence(&p, &s);
}

std::string BrowserMessagesOnQueue::sent_sentence(const gui::companion::BrowserSent& sent) {
    agent::Sent s = last_sent_;
    if (s.status != sent.status || s.ok != sent.ok)
        s = agent::Sent{sent.ok, sent.status, {}, {}, sent.browser, sent.source};
    return agent::sent_sentence(s);
}

}  // namespace orvane::app
