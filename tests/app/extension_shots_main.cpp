// Screenshots of the browser extension's offer and picker on a private X
// display with openbox, in <build>/screenshots: the capsule that five blind
// moments over two days bring, through the real monitor step, ledger and
// intervention handlers (offer-capsule.png); the picker with no browser
// seen (picker-none.png), with browsers seen, one of them unable to take
// the extension (picker-browsers.png), and without a store page
// (picker-no-store.png).  Nothing is clicked, so no browser ever starts.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "agent/browser_clients.h"
#include "agent/browser_discovery.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "extension_offer_wiring.h"
#include "fakes/private_home.h"
#include "fakes/program_ports.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/preferences/get_extension/get_extension_dialog.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"
#include "monitor/browser_seam.h"
#include "monitor/classifier.h"
#include "monitor/monitor_fixture.h"
#include "monitor/steps/program_steps.h"
#include "monitor/steps/steps_fakes.h"
#include "monitor/usage_stats.h"

using namespace orvane;
namespace bd = orvane::agent::browser_discovery;
namespace ge = orvane::gui::get_extension;
namespace shots = orvane::test::shots;

namespace {

constexpr char kStore[] = "https://chromewebstore.google.com/detail/orvane/abcdefghijklmnop";

void offer_capsule() {
    test::MonitorRig r;
    r.browsers = agent::make_browser_services(nullptr);
    r.settings(json{{"extension_store_url", kStore}});
    r.open_missions();
    auto mission = [&r] {
        DailyMission d;
        d.main_goal = "Ship the report";
        r.missions->set_mission(d);
    };
    mission();
    r.build(std::make_shared<test::ScriptedAI>());
    auto program = monitor_steps::install_program_steps(*r.monitor);
    r.monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
    program.drift->hooks().classify = [](const json&, const json&) {
        return ClassificationResult::make(states::UNCLEAR, 0.5, "scripted");
    };
    gui::interventions::Inputs in;
    in.config = &r.config;
    in.missions = r.missions.get();
    app::wire_extension_offer(in.shell,
                              {.config = &r.config, .browsers = &r.browsers, .desk = {}, .open_picker = [] {}});
    in.surfaces.make_card = gui::interventions::real_nudge_card;
    in.surfaces.make_self_care = gui::interventions::real_self_care;
    gui::interventions::Interventions interventions(orvane::test::program_ports(), std::move(in));
    interventions.connect_monitor(r.monitor.get());

    auto moment = [&r](double advance) {
        r.presence->show("chrome.exe", "Quarterly numbers - Google Sheets");
        r.clock.advance(advance);
        r.monitor->tick();
        shots::settle(50);
    };
    for (int i = 0; i < 4; ++i) moment(i == 0 ? 10 : bd::BLIND_GAP_SECONDS + 1);
    r.clock.advance(86400);
    mission();
    moment(10);
    shots::settle(400);
    const auto stack = gui::surfaces::capsule_stack();
    if (stack.empty()) {
        std::printf("the offer capsule did not come\n");
        ++shots::failures();
    } else {
        shots::save_window(stack.back(), QStringLiteral("offer-capsule"));
        stack.back()->dismiss();
    }
    shots::settle(400);
}

void picker(ConfigManager& config, const StatsManager& stats, const QString& name) {
    auto d = std::make_unique<ge::GetExtensionDialog>(test::program_ports(), &config, &stats);
    d->show();
    shots::save_window(d.get(), name);
    d->close();
    shots::settle(100);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("extension-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!shots::start_display(session, "1400x900x24", "extension offer and picker")) return 77;
    QApplication app(argc, argv);
    gui::theme::motion::set_reduce_motion(true);
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    shots::product_look(app, config);

    offer_capsule();

    config.set({"settings", "extension_store_url"}, kStore);
    StatsManager none(dir + "/stats-none.json");
    picker(config, none, QStringLiteral("picker-none"));

    StatsManager seen(dir + "/stats-seen.json");
    seen.record("chrome.exe", 9.2 * 3600);
    seen.record("firefox.exe", 3.1 * 3600);
    seen.record("msedge.exe", 2.5 * 3600);
    seen.record("brave.exe", 40 * 60);
    seen.record("code.exe", 20 * 3600);
    picker(config, seen, QStringLiteral("picker-browsers"));

    {
        bd::ScopedBuiltinStoreUrl no_builtin("");
        config.set({"settings", "extension_store_url"}, "");
        picker(config, seen, QStringLiteral("picker-no-store"));
    }
    return shots::finish("extension offer and picker");
}
