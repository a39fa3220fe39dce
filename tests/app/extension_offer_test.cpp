// The browser extension's one offer as the program assembles it: the real
// monitor step and discovery ledger on a manual clock, the agent area's
// browser services, and the intervention handlers with the program's offer
// slots; the capsule and the toast are recorded instead of drawn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/browser_clients.h"
#include "agent/browser_discovery.h"
#include "agent/client_registry.h"
#include "agent/pairing_desk.h"
#include "core/settings.h"
#include "extension_offer_wiring.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/interventions/interventions.h"
#include "monitor/browser_seam.h"
#include "monitor/classifier.h"
#include "monitor/monitor_fixture.h"
#include "monitor/quieting.h"
#include "monitor/steps/program_steps.h"
#include "monitor/steps/steps_fakes.h"

using namespace orvane;
namespace bd = orvane::agent::browser_discovery;
namespace iv = orvane::gui::interventions;

namespace {

constexpr char kStore[] = "https://chromewebstore.google.com/detail/orvane/abcdefghijklmnop";

struct OfferRig : test::MonitorRig {
    std::shared_ptr<test::ScriptedAI> ai = std::make_shared<test::ScriptedAI>();
    monitor_steps::ProgramSteps program;
    std::shared_ptr<agent::PairingDesk> desk;
    std::unique_ptr<iv::Interventions> interventions;
    // The capsules and the said messages.
    test::FakeUiPorts ui;
    int pickers = 0;

    OfferRig() {
        quiet::reset_gate_memory();
        browsers = agent::make_browser_services(nullptr);
        settings(json{{"extension_store_url", kStore}});
        open_missions();
        new_day_mission();
        build(ai);
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        // The local rules cannot tell what the browser shows.
        program.drift->hooks().classify = [](const json&, const json&) {
            return ClassificationResult::make(states::UNCLEAR, 0.5, "scripted");
        };
        desk = std::make_shared<agent::PairingDesk>(config, agent::get_registry(config));

        iv::Inputs in;
        in.config = &config;
        in.missions = missions.get();
        in.surfaces.make_card = iv::real_nudge_card;
        in.surfaces.make_self_care = iv::real_self_care;
        app::wire_extension_offer(in.shell, {.config = &config,
                                             .browsers = &browsers,
                                             .desk = [this] { return desk; },
                                             .open_picker = [this] { ++pickers; }});
        interventions = std::make_unique<iv::Interventions>(ui, std::move(in));
        interventions->connect_monitor(monitor.get());
    }

    void new_day_mission() {
        DailyMission d;
        d.main_goal = "Ship the report";
        missions->set_mission(d);
    }
    // One tick with a browser in front, `advance` seconds after the last;
    // `before_gui` runs after the monitor's tick and before the queued
    // signal reaches the handler.
    void blind_moment(double advance, const std::function<void()>& before_gui = {}) {
        presence->show("chrome.exe", "Quarterly numbers - Google Sheets");
        clock.advance(advance);
        monitor->tick();
        if (before_gui) before_gui();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Five blind moments over two days: four on the first, one on the next.
    void five_over_two_days(const std::function<void()>& before_gui = {}) {
        for (int i = 0; i < 4; ++i) blind_moment(i == 0 ? 10 : bd::BLIND_GAP_SECONDS + 1);
        clock.advance(86400);
        new_day_mission();
        blind_moment(10, before_gui);
    }
};

}  // namespace

// Five blind moments over two days bring one capsule and spend the offer;
// the next moment brings nothing.  "Show me" opens the picker, "No thanks"
// refuses for good and says so at the top of the screen.
TEST(ExtensionOffer, FiveBlindMomentsOverTwoDaysBringOneCapsule) {
    OfferRig r;
    r.five_over_two_days();
    EXPECT_EQ(bd::blind_count(r.config), 5);
    ASSERT_EQ(r.ui.capsules.size(), 1u);
    const auto& [text, options] = r.ui.capsules[0];
    EXPECT_EQ(text, QString::fromUtf8(bd::OFFER_CAPSULE));
    EXPECT_EQ(options.action_label, QStringLiteral("Show me"));
    EXPECT_EQ(options.secondary_label, QStringLiteral("No thanks"));
    EXPECT_EQ(options.duration_ms, 16000);
    EXPECT_TRUE(bd::offered(r.config));
    EXPECT_EQ(bd::attempts(r.config), 1);
    EXPECT_TRUE(r.logged.has("browser extension offer: the moment has arrived (attempt 1 of 5)"));
    EXPECT_TRUE(r.logged.has("the browser extension was offered, once and only once"));

    r.blind_moment(bd::BLIND_GAP_SECONDS + 1);
    r.blind_moment(86400);
    EXPECT_EQ(r.ui.capsules.size(), 1u);
    EXPECT_EQ(bd::blind_count(r.config), 5);

    options.on_action();
    EXPECT_EQ(r.pickers, 1);
    EXPECT_FALSE(bd::dismissed(r.config));
    options.on_secondary();
    EXPECT_TRUE(bd::dismissed(r.config));
    ASSERT_EQ(r.ui.said.size(), 1u);
    EXPECT_EQ(r.ui.said[0].first, QString::fromUtf8(bd::DISMISSED_TOAST));
    EXPECT_EQ(r.ui.said[0].second.position, QStringLiteral("top"));
}

// Quiet proactive notices, away mode or a browser waiting on the pairing
// card when the moment arrives: no capsule and nothing spent, but the day
// counts as an attempt, so a run of such days stops the trying.
TEST(ExtensionOffer, WhatHoldsTheCapsuleBackStillCountsTheAttempt) {
    const std::vector<std::pair<const char*, std::function<void(OfferRig&)>>> cases = {
        {"proactive notices quiet", [](OfferRig& r) { quiet::set_muted(r.config, quiet::PROACTIVE, true); }},
        {"away mode", [](OfferRig& r) { settings::away_active.set(r.config, true); }},
        {"a pairing request waiting", [](OfferRig& r) { r.desk->request("install-a1b2c3", "Chrome"); }},
    };
    for (const auto& [name, hold] : cases) {
        SCOPED_TRACE(name);
        OfferRig r;
        r.five_over_two_days([&, hold = hold] { hold(r); });
        EXPECT_TRUE(r.ui.capsules.empty());
        EXPECT_FALSE(bd::offered(r.config));
        EXPECT_FALSE(bd::dismissed(r.config));
        EXPECT_EQ(bd::attempts(r.config), 1);
        EXPECT_FALSE(r.logged.has("the browser extension was offered"));
    }
}

// A browser that connected between the monitor's moment and the handler's
// turn: the gate asked on the GUI side holds the capsule back.
TEST(ExtensionOffer, ABrowserConnectedMeanwhileHoldsItBack) {
    OfferRig r;
    r.five_over_two_days([&] {
        agent::LocalClientRegistry registry(r.config);
        const auto code = registry.connect_browser();
        registry.claim_browser(code.client.id, "install-a1b2c3", "Chrome");
    });
    EXPECT_TRUE(r.ui.capsules.empty());
    EXPECT_FALSE(bd::offered(r.config));
}
