// The sync buttons of the developer section run through the controller
// against a real main window with the program's sync driver installed over
// a scripted cycle: they read the driver's fields, start its worker, walk
// the tabs' sync line and show its real re-consent sheet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/sync/dialog_script.h"
#include "gui/sync/sync_fixture.h"
#include "gui/window/dashboard/window_sync.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"
#include "sync/sync_switch.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

namespace gs = orvane::gui::sync;
namespace osync = orvane::sync;
using test::sync_driver::box_answer;
using test::sync_driver::click_named;
using test::sync_driver::Script;

struct SyncRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    double t = 1'800'000'000.0;
    Script script;
    test::FakeUiPorts ui;
    test::DevResults results{ui};
    std::unique_ptr<test::WithSync<>> parts;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    DevTools* dev = nullptr;
    // The section, so the buttons' status pulses show on its backend line.
    QWidget host;

    SyncRows() {
        gs::reset_sync_shutdown_for_tests();
        gs::DriverOptions o = gs::program_driver_options();
        o.now = [this] { return t; };
        o.run_cycle = script.runner();
        o.session_token = [](ConfigManager&) { return std::string("session"); };
        o.startup_delay_ms = 3'600'000;
        parts = std::make_unique<test::WithSync<>>(o);
        window = std::make_unique<gui::dashboard::Dashboard>(ui, *parts, &config, false,
                                                             gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        dev = new DevTools(*window);
        dev->build_developer_section(QStringLiteral("#8A8F98"), &host);
    }
    ~SyncRows() override {
        script.set_hold(false);
        if (auto* d = gs::driver_of(*window)) d->shutdown_sync(5000);
        window.reset();
    }
    gs::SyncDriver& driver() { return *gs::driver_of(*window); }
    void switch_on(const std::vector<std::string>& kinds = osync::sync_scope()) {
        osync::SYNC_ENABLED.set(config, true);
        osync::record_consent(config, std::nullopt, t - 100, kinds);
    }
    bool run(const char* name) { return dev->run_handler(name); }
    // The backend line: the latest pulse while it lasts.
    QString pulse() const { return dev->backend_status()->text(); }
};

TEST_F(SyncRows, WithSyncOffTheReadoutsAnswerAndTheCycleAndReAskRefuse) {
    ASSERT_NE(gs::driver_of(*window), nullptr);
    ASSERT_TRUE(run("_dev_sync_now"));
    EXPECT_EQ(results.last().title, "Sync");
    EXPECT_TRUE(results.last().message.startsWith("Sync is off, so nothing ran."));
    EXPECT_TRUE(results.last().error);
    ASSERT_TRUE(run("_dev_sync_rescope"));
    EXPECT_TRUE(results.last().message.startsWith("Sync is off, so there is nothing to re-ask about."));
    EXPECT_TRUE(results.last().error);

    // The inventory builds over the window's stores (none here) and sends nothing.
    ASSERT_TRUE(run("_dev_sync_inventory"));
    EXPECT_EQ(results.last().title, "Sync inventory");
    EXPECT_FALSE(results.last().error);
    EXPECT_TRUE(results.last().message.startsWith("kind             live  new  del   biggest"));
    ASSERT_TRUE(run("_dev_sync_day_field_times"));
    EXPECT_EQ(results.last().message, "Today has no day record yet.");
    EXPECT_EQ(script.run_count(), 0);
}

TEST_F(SyncRows, TheForcedCycleRunsOnTheDriversWorkerAndASecondPressIsRefused) {
    switch_on();
    // A back-off from an earlier failure does not hold the forced cycle back.
    driver()._sync_next_allowed_at = t + 600;
    script.set_hold(true);
    ASSERT_TRUE(run("_dev_sync_now"));
    EXPECT_EQ(pulse(), "Syncing...");
    EXPECT_EQ(driver()._sync_next_allowed_at, 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(script.run_count(), 1, 10000);

    results.clear();
    ASSERT_TRUE(run("_dev_sync_now"));
    EXPECT_EQ(results.last().message, "A sync cycle is already running.  Try again in a moment.");
    EXPECT_TRUE(results.last().error);
    EXPECT_EQ(driver().workers_started(), 1);

    osync::CycleResult r = test::sync_driver::good(3, 2, 0);
    r.skipped.push_back({"abcdef0123456789", "too big"});
    script.queue(r);
    results.clear();
    script.set_hold(false);
    QTRY_VERIFY_WITH_TIMEOUT(!results.shown().empty(), 10000);
    EXPECT_EQ(results.last().title, "Sync");
    EXPECT_FALSE(results.last().error) << results.last().message.toStdString();
    EXPECT_TRUE(results.last().message.contains("  applied in   3\n  pushed out   2"));
    EXPECT_TRUE(results.last().message.contains("      abcdef01  too big"));
    // The driver folded the result into its own status first.
    EXPECT_EQ(driver()._sync_state.state, "ok");

    osync::CycleResult out;
    out.signed_out = true;
    script.queue(out);
    results.clear();
    ASSERT_TRUE(run("_dev_sync_now"));
    QTRY_VERIFY_WITH_TIMEOUT(!results.shown().empty(), 10000);
    EXPECT_TRUE(
        results.last().message.contains("  FAILED: signed out (HTTP 401 or no saved session).  Sign in again."));
    EXPECT_TRUE(results.last().error);
}

TEST_F(SyncRows, TheConsentResetsReachTheDriversFlagsAndState) {
    switch_on();
    driver()._sync_consent_asked = true;
    driver()._sync_rescope_asked = true;
    // The consent box, answered as the person would, by the button's words.
    const auto consent = [this](const char* button) {
        QStringList asked;
        results.others = [&asked, button](QDialog& d) {
            asked << d.windowTitle();
            box_answer(&d, button);
            return d.result();
        };
        EXPECT_TRUE(run("_dev_sync_consent"));
        EXPECT_EQ(asked, QStringList{QStringLiteral("Sync consent")});
        results.others = {};
    };
    consent("Close");
    EXPECT_TRUE(osync::has_consent(config));
    EXPECT_TRUE(driver()._sync_consent_asked);

    consent("Reset, leave sync on");
    EXPECT_FALSE(osync::has_consent(config));
    EXPECT_TRUE(osync::SYNC_ENABLED.get(config));
    EXPECT_FALSE(driver()._sync_consent_asked);
    EXPECT_FALSE(driver()._sync_rescope_asked);
    EXPECT_TRUE(results.last().message.startsWith("Consent forgotten, sync left ON."));

    switch_on();
    consent("Reset, switch sync off");
    EXPECT_FALSE(osync::SYNC_ENABLED.get(config));
    EXPECT_EQ(driver()._sync_state.state, "off");
    EXPECT_TRUE(results.last().message.startsWith("Consent forgotten and sync switched off."));
}

TEST_F(SyncRows, TheReAskShowsTheDriversRealSheet) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        switch_on();
        config.set({"state", osync::CURSOR_KEY}, 50.0);
        QStringList asked;
        results.others = [&asked, accept](QDialog& d) {
            asked << d.windowTitle();
            click_named(&d, accept ? "consentAccept" : "consentDecline");
            return d.result();
        };
        ASSERT_TRUE(run("_dev_sync_rescope"));
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(osync::RECONSENT_TITLE)});
        results.others = {};
        EXPECT_EQ(results.last().title, "Sync scope");
        if (accept) {
            EXPECT_TRUE(results.last().message.startsWith("Accepted."));
            EXPECT_EQ(osync::consented_kinds(config), osync::sync_scope());
            EXPECT_EQ(config.get({"state", osync::CURSOR_KEY}), json(0));
        } else {
            EXPECT_TRUE(results.last().message.startsWith("Declined."));
            EXPECT_EQ(osync::consented_kinds(config), osync::legacy_scope());
            EXPECT_EQ(config.get({"state", osync::CURSOR_KEY}), json(50.0));
        }
    }
}

TEST_F(SyncRows, TheTabLineWalkPaintsTheLinesTheTabsBuilt) {
    ASSERT_TRUE(run("_dev_cycle_tab_sync_lines"));
    EXPECT_EQ(results.last().title, "Tab sync line");
    EXPECT_TRUE(results.last().error);

    auto* line = window->frame().sync().make_tab_sync_line(*window, QStringLiteral("left"));
    ASSERT_NE(line, nullptr);
    std::unique_ptr<QWidget> owned(line);
    QStringList pulses;
    for (int press = 1; press <= 7; ++press) {
        ASSERT_TRUE(run("_dev_cycle_tab_sync_lines"));
        pulses << pulse();
    }
    EXPECT_TRUE(pulses[0].startsWith("Tab sync line 1/6: off  ->  \""));
    EXPECT_TRUE(pulses[5].startsWith("Tab sync line 6/6: syncing"));
    EXPECT_TRUE(pulses[6].startsWith("Tab sync line 1/6: off"));
    EXPECT_TRUE(pulses[6].endsWith("on 1 tab(s).  Open Notes or Brain Dump to see it."));
}

}  // namespace
