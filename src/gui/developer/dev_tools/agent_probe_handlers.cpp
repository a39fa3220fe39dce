#include "gui/developer/dev_tools/agent_probe_handlers.h"

#include <QPointer>
#include <functional>
#include <string>

#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/agent_window_sources.h"
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/probe_kit.h"

namespace orvane::gui::dev_tools {

namespace {

using dev_probes::agent_sources;
using dev_probes::AgentProbes;
using dev_probes::BoxRunner;
using dev_probes::browser_sources;
using dev_probes::BrowserProbes;
using dev_probes::DetailBox;
using dev_probes::pairing_sources;
using dev_probes::PairingProbes;
using dev_probes::run_detail_box;

// The probe of type P kept under the controller, made at the first press.
template <class P>
P& probe(DevTools& dev, const std::function<P*(DevTools&)>& make) {
    if (P* p = dev.findChild<P*>(QString(), Qt::FindDirectChildrenOnly)) return *p;
    return *make(dev);
}

AgentProbes& agent(DevTools& dev) {
    return probe<AgentProbes>(dev, [](DevTools& d) {
        return new AgentProbes(agent_sources(d.window()), dev_outlets(d), probe_box_runner(d), &d);
    });
}

PairingProbes& pairing(DevTools& dev) {
    return probe<PairingProbes>(dev, [](DevTools& d) {
        return new PairingProbes(d.window().ui(), pairing_sources(d.window()), dev_outlets(d), probe_box_runner(d), &d);
    });
}

BrowserProbes& browser(DevTools& dev) {
    return probe<BrowserProbes>(dev, [](DevTools& d) {
        return new BrowserProbes(d.window().ui(), browser_sources(d.window()), dev_outlets(d), probe_box_runner(d), &d);
    });
}

template <class P>
void add(HandlerRegistry& r, const char* name, P& (*get)(DevTools&), void (P::*method)()) {
    r.add(name, [get, method](DevTools& dev, const json&) { (get(dev).*method)(); });
}

}  // namespace

BoxRunner probe_box_runner(DevTools& dev) {
    QPointer<dashboard::Dashboard> w(&dev.window());
    controls::UiPorts& ui = dev.window().ui();
    return [w, &ui](const DetailBox& b) { return run_detail_box(ui, w.data(), b); };
}

void register_agent_probe_handlers(HandlerRegistry& r) {
    add(r, "_dev_register_test_client", agent, &AgentProbes::register_test_client);
    add(r, "_dev_list_local_clients", agent, &AgentProbes::list_local_clients);
    add(r, "_dev_connect_browser_extension", agent, &AgentProbes::connect_browser_extension);
    add(r, "_dev_prove_extension_bridge", agent, &AgentProbes::prove_extension_bridge);
    add(r, "_dev_declare_fake_activity", agent, &AgentProbes::declare_fake_activity);
    add(r, "_dev_show_declared_activity", agent, &AgentProbes::show_declared_activity);

    add(r, "_dev_raise_pairing_request", pairing, &PairingProbes::raise_pairing_request);
    add(r, "_dev_prove_pairing", pairing, &PairingProbes::prove_pairing);
    add(r, "_dev_show_pairing_state", pairing, &PairingProbes::show_pairing_state);

    add(r, "_dev_show_browser_focus", browser, &BrowserProbes::show_browser_focus);
    add(r, "_dev_show_vision_trigger", browser, &BrowserProbes::show_vision_trigger);
    add(r, "_dev_browser_report_freshness", browser, &BrowserProbes::browser_report_freshness);
    add(r, "_dev_show_browser_clients", browser, &BrowserProbes::show_browser_clients);
    add(r, "_dev_show_browser_characters", browser, &BrowserProbes::show_browser_characters);
    add(r, "_dev_preview_extension_offer", browser, &BrowserProbes::preview_extension_offer);
    add(r, "_dev_extension_offer_state", browser, &BrowserProbes::extension_offer_state);
    add(r, "_dev_reset_extension_offer", browser, &BrowserProbes::reset_extension_offer);
    add(r, "_dev_set_store_url", browser, &BrowserProbes::set_store_url);
    add(r, "_dev_open_browser_diagnostics", browser, &BrowserProbes::open_browser_diagnostics);
    add(r, "_dev_copy_browser_diagnostics", browser, &BrowserProbes::copy_browser_diagnostics);
    add(r, "_dev_fake_stale_extension", browser, &BrowserProbes::fake_stale_extension);

    // The extension picker is the Settings page's own; the button opens the
    // same one.
    r.add("_open_extension_picker", [](DevTools& dev, const json&) { dev.window().open_extension_picker(); });
}

}  // namespace orvane::gui::dev_tools
