// The sync driver on a manual clock with a scripted cycle: back-off, the
// gates, the follow-up after a local timer change, the brisk cadence and
// its day budget, the fold-in of a good cycle, and shutdown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <optional>

#include "core/session.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "fakes/fake_backend.h"
#include "gui/preferences/sync/sync_status.h"
#include "oslayer/fake/fake_os.h"
#include "sync/sync_store.h"
#include "sync/adapters.h"
#include "sync_fixture.h"

using namespace orvane;
using namespace orvane::test::sync_driver;

TEST(SyncDriver, BackOffFollowsTheStreakAndTheKindOfFailure) {
    DriverFixture f;
    auto& d = *f.driver;
    auto rate_limited = [](double after) {
        osync::CycleResult r;
        r.rate_limited = true;
        r.retry_after = after;
        r.error = "http 429";
        return r;
    };
    osync::CycleResult offline;
    offline.unavailable = true;
    osync::CycleResult signed_out;
    signed_out.signed_out = true;
    signed_out.error = "not signed in";
    struct Step {
        osync::CycleResult result;
        const char* state;
        double wait;
        int streak;
    };
    const Step steps[] = {
        {failed(), "error", 120, 1},          {failed(), "error", 240, 2},
        {offline, "offline", 480, 3},         {failed(), "error", 960, 4},
        {failed(), "error", 1800, 5},         {failed(), "error", 1800, 6},
        {good(), "ok", 0, 0},                 {rate_limited(0), "rate_limited", 60, 1},
        {rate_limited(300), "rate_limited", 300, 2}, {failed(), "error", 480, 3},
        {signed_out, "signed_out", 900, 4},   {good(3, 0), "ok", 0, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        f.t += 5000;
        f.script.queue(s.result);
        // Sync now's path: no gate of the back-off or the floor.
        d._sync_next_allowed_at = 0;
        ASSERT_TRUE(d.start_sync_worker("manual")) << n;
        ASSERT_TRUE(f.settle()) << n;
        EXPECT_EQ(d._sync_state.state, s.state) << n;
        EXPECT_EQ(d._sync_fail_streak, s.streak) << n;
        EXPECT_DOUBLE_EQ(d._sync_next_allowed_at, s.wait == 0 ? 0.0 : f.t + s.wait) << n;
        ++n;
    }
    EXPECT_EQ(d._sync_state.msg, "3 in, 0 out");
    EXPECT_DOUBLE_EQ(gs::backoff_seconds(0), 60);
}

TEST(SyncDriver, SignedOutWaitsFifteenMinutesEvenForUrgentCallers) {
    DriverFixture f;
    auto& d = *f.driver;
    osync::CycleResult r;
    r.signed_out = true;
    r.error = "not signed in";
    f.script.queue(r);
    ASSERT_TRUE(d.sync_tick("startup"));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d._sync_state.state, "signed_out");
    f.t += 899;
    EXPECT_FALSE(d.sync_tick("timer-local", true));
    f.t += 1;
    EXPECT_TRUE(d.sync_tick("timer-local", true));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d.workers_started(), 2);
}

TEST(SyncDriver, GatesKeepACycleFromStarting) {
    {
        DriverFixture f(false);
        EXPECT_FALSE(f.driver->sync_tick("timer"));
        osync::SYNC_ENABLED.set(f.config, true);  // on, but nobody said yes
        f.driver->_sync_consent_asked = true;        // the sheet was declined this run
        EXPECT_FALSE(f.driver->sync_tick("timer"));
        EXPECT_FALSE(f.driver->start_sync_worker("manual"));
        EXPECT_EQ(f.driver->workers_started(), 0);
    }
    DriverFixture f;
    auto& d = *f.driver;
    {
        auto applying = osync::applying();
        EXPECT_FALSE(d.sync_tick("timer", true));
        EXPECT_TRUE(d.sync_cycle_in_flight());
    }
    // A running worker.
    f.script.set_hold(true);
    ASSERT_TRUE(d.sync_tick("timer"));
    QTRY_COMPARE_WITH_TIMEOUT(f.script.run_count(), 1, 10000);
    f.t += 100;
    EXPECT_FALSE(d.sync_tick("timer-local", true));
    EXPECT_FALSE(d.start_sync_worker("manual"));
    f.script.set_hold(false);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.flushes, 1);
    // The back-off binds urgent callers too.
    d._sync_next_allowed_at = f.t + 10;
    EXPECT_FALSE(d.sync_tick("timer-local", true));
    d._sync_next_allowed_at = 0;
    // The 20 s floor binds only callers that are not urgent.
    d._sync_last_started_at = f.t - 19.5;
    EXPECT_FALSE(d.sync_tick("timer"));
    EXPECT_TRUE(d.sync_tick("timer-local", true));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d.workers_started(), 2);
    EXPECT_EQ(d._sync_cycle_log.back().first, "timer-local");
}

TEST(SyncDriver, OpeningTabsStartsOneCycleForSyncedPagesOnly) {
    DriverFixture f;
    auto& d = *f.driver;
    d.on_tab_changed_for_sync(2);  // Settings
    EXPECT_EQ(d.workers_started(), 0);
    d.on_tab_changed_for_sync(1);  // Notes
    ASSERT_TRUE(f.settle());
    f.t += 10;
    d.on_tab_changed_for_sync(1);  // Notes again within 20 s
    d.on_tab_changed_for_sync(3);  // Brain Dump, same floor
    EXPECT_EQ(d.workers_started(), 1);
    f.t += 11;
    d.on_tab_changed_for_sync(0);  // Today, after the floor
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d.workers_started(), 2);
    EXPECT_EQ(d._sync_cycle_log.back().first, "tab-open");
    for (const char* label : {"brain dump", " NOTES ", "About me", "Reminders", "Learning", "Calendar", "Roadmap"})
        EXPECT_TRUE(gs::tab_wants_sync(QString::fromLatin1(label))) << label;
    for (const char* label : {"Settings", "Clock", "Account", "Apps & Sites", "Companion"})
        EXPECT_FALSE(gs::tab_wants_sync(QString::fromLatin1(label))) << label;
}

TEST(SyncDriver, TwoTimerChangesHalfASecondApartStartOneCycle) {
    DriverFixture f;
    auto& d = *f.driver;
    EXPECT_TRUE(d.sync_after_timer_change());
    const double first_until = d._sync_hot_until;
    EXPECT_DOUBLE_EQ(first_until, f.t + 600);
    ASSERT_TRUE(f.settle());
    f.t += 0.5;
    EXPECT_FALSE(d.sync_after_timer_change());
    EXPECT_DOUBLE_EQ(d._sync_hot_until, first_until + 0.5);
    EXPECT_TRUE(d._sync_followup_reason.empty());
    EXPECT_EQ(d.workers_started(), 1);
    EXPECT_EQ(d.sync_timer_cycles_today_count(), 1);
}

TEST(SyncDriver, ATimerChangeDuringACycleStartsExactlyOneMore) {
    DriverFixture f;
    auto& d = *f.driver;
    f.script.set_hold(true);
    ASSERT_TRUE(d.sync_tick("timer"));
    QTRY_COMPARE_WITH_TIMEOUT(f.script.run_count(), 1, 10000);
    f.t += 2;
    EXPECT_FALSE(d.sync_after_timer_change());
    f.t += 2;
    EXPECT_FALSE(d.sync_after_timer_change());  // overwrites the one slot
    EXPECT_EQ(d._sync_followup_reason, "timer-local");
    f.script.set_hold(false);
    ASSERT_TRUE(f.follow_up_due());
    EXPECT_EQ(d.workers_started(), 2);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.ui.run_timers(), 0) << "no stray retry waits";
    EXPECT_EQ(d.workers_started(), 2);
    EXPECT_EQ(d._sync_cycle_log.back().first, "timer-local");
    EXPECT_TRUE(d._sync_followup_reason.empty());
}

TEST(SyncDriver, TheFollowUpIsDroppedWhenTheCycleStaysBusyOrTheBackOffApplies) {
    {
        DriverFixture f;
        auto& d = *f.driver;
        f.script.set_hold(true);
        ASSERT_TRUE(d.sync_tick("timer"));
        QTRY_COMPARE_WITH_TIMEOUT(f.script.run_count(), 1, 10000);
        f.t += 2;
        d.sync_after_timer_change();
        // Pulled records still being written after the cycle ended.
        std::optional<osync::Applying> writing;
        writing.emplace();
        f.script.set_hold(false);
        // The cycle ends while the writing goes on: each retry finds it busy.
        QTRY_VERIFY_WITH_TIMEOUT(!f.ui.timer_delays().empty(), 10000);
        int retries = 0;
        while (f.ui.run_timers_of(gs::SYNC_FOLLOWUP_GAP_MS) > 0) ++retries;
        EXPECT_EQ(retries, gs::SYNC_FOLLOWUP_RETRIES);
        EXPECT_TRUE(d._sync_followup_reason.empty()) << "dropped after the last try";
        writing.reset();
        EXPECT_EQ(d.workers_started(), 1);
    }
    DriverFixture f;
    auto& d = *f.driver;
    f.script.set_hold(true);
    f.script.queue(failed());
    ASSERT_TRUE(d.sync_tick("timer"));
    QTRY_COMPARE_WITH_TIMEOUT(f.script.run_count(), 1, 10000);
    f.t += 2;
    d.sync_after_timer_change();
    f.script.set_hold(false);
    ASSERT_TRUE(f.follow_up_due());
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.ui.run_timers(), 0);
    EXPECT_EQ(d._sync_state.state, "error");
    EXPECT_EQ(d.workers_started(), 1);
}

TEST(SyncDriver, TheExtraCadenceFollowsTheHotWindowTheChannelAndTheTimers) {
    DriverFixture f;
    auto& d = *f.driver;
    struct Case {
        bool hot, carrying, timer;
        int want;
    };
    const Case cases[] = {
        {true, true, false, 0},      {true, true, true, 15000}, {true, false, false, 5000},
        {true, false, true, 5000},   {false, false, true, 15000}, {false, false, false, 0},
    };
    for (const Case& c : cases) {
        d._sync_hot_until = c.hot ? f.t + 10 : f.t - 1;
        f.carrying = c.carrying;
        f.timer_active = c.timer;
        EXPECT_EQ(d.apply_sync_cadence(), c.want) << c.hot << c.carrying << c.timer;
        EXPECT_EQ(d._sync_hot_interval_ms, c.want);
    }
    // Sync off: nothing brisk.
    d._sync_hot_until = f.t + 10;
    osync::SYNC_ENABLED.set(f.config, false);
    EXPECT_EQ(d.apply_sync_cadence(), 0);
    osync::SYNC_ENABLED.set(f.config, true);

    // The day's budget spent: the extra timer goes off, a local change
    // still starts its cycle; the next UTC day starts at 0 again.
    EXPECT_EQ(d.sync_timer_cycles_today_count(), 0);
    d._sync_timer_cycles_today = gs::SYNC_TIMER_DAY_BUDGET;
    f.carrying = false;
    EXPECT_EQ(d.apply_sync_cadence(), 0);
    f.t += 30;
    EXPECT_TRUE(d.sync_after_timer_change());
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d.apply_sync_cadence(), 0);
    f.t += 86400;
    d.open_sync_hot_window();
    EXPECT_EQ(d.sync_timer_cycles_today_count(), 0);
    EXPECT_EQ(d._sync_hot_interval_ms, 5000);
}

TEST(SyncDriver, TheExtraTickCountsItsCyclesAndRepaintsNothing) {
    DriverFixture f;
    auto& d = *f.driver;
    d.open_sync_hot_window();
    // The status line is the only repaint the tick could make.
    auto* label = new QLabel;
    d._sync_status_lbl = label;
    label->setText(QStringLiteral("before"));
    d.on_sync_hot_tick();
    EXPECT_EQ(label->text(), QStringLiteral("before"));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(label->text(), QStringLiteral("before"));
    EXPECT_EQ(d.sync_timer_cycles_today_count(), 1);
    EXPECT_EQ(d._sync_cycle_log.back().first, "timer-hot");
    delete label;
}

TEST(SyncDriver, AGoodCycleReportsItsCountsAndRepaintsTodayAndNotes) {
    DriverFixture f;
    auto& d = *f.driver;
    f.script.queue(good(1, 2, 3));
    ASSERT_TRUE(d.sync_tick("startup"));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d._sync_state.msg, "1 in, 2 out, 3 too big to send");
    EXPECT_EQ(f.today_repaints, 1);
    EXPECT_EQ(f.notes_repaints, 1);
    // Nothing pulled: nothing repainted.
    f.t += 30;
    f.script.queue(good(0, 4));
    ASSERT_TRUE(d.sync_tick("timer"));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(d._sync_state.msg, "0 in, 4 out");
    EXPECT_EQ(f.today_repaints, 1);
}

TEST(SyncDriver, AnUnreadableStoreKeepsEveryCycleFromStarting) {
    orvane::os::fake::ScopedFakePlatform platform;
    DriverFixture f;
    // An encrypted brain dump whose key is not on this computer.
    const std::string path = f.dir.file("brain_dump.json");
    test::write_bytes(path, QByteArray(MAGIC.data(), static_cast<int>(MAGIC.size())) + QByteArray("PK\x03\x04 not a readable archive"));
    BrainDumpStore captures{path};
    gs::DriverOptions o = gs::program_driver_options();
    o.now = [&f] { return f.t; };
    o.run_cycle = f.script.runner();
    f.driver = std::make_unique<gs::SyncDriver>(
        f.ui,
        gs::DriverWindow{.config = &f.config,
                         .stores = [&captures] { return gs::StoresMap{{"brain_dump", osync::sync_store(captures)}}; }},
        std::move(o));
    auto& d = *f.driver;
    d.setup_sync_timer();
    EXPECT_EQ(d._unreadable_kinds, (std::set<std::string>{"brain_dump"}));
    EXPECT_FALSE(d.sync_tick("timer"));
    EXPECT_EQ(d._sync_state.state, "error");
    EXPECT_EQ(d._sync_state.msg, "a store on this computer could not be read");
    EXPECT_EQ(d.workers_started(), 0);
    EXPECT_EQ(d.sync_status_text(),
              QStringLiteral("Sync didn't finish: a store on this computer could not be read.  It will retry."));
}

TEST(SyncDriver, ShutdownEndsAHeldCycleAndNothingStartsAfterIt) {
    DriverFixture f;
    auto& d = *f.driver;
    d.setup_sync_timer();
    f.script.set_hold(true);
    ASSERT_TRUE(d.sync_tick("timer"));
    QTRY_COMPARE_WITH_TIMEOUT(f.script.run_count(), 1, 10000);
    EXPECT_EQ(gs::live_sync_workers(), 1);
    d.shutdown_sync();
    EXPECT_EQ(f.script.cancelled, 1);
    EXPECT_EQ(gs::live_sync_workers(), 0);
    EXPECT_NO_THROW(d.shutdown_sync());
    f.t += 100000;
    EXPECT_FALSE(d.sync_tick("timer", true));
    EXPECT_FALSE(d.start_sync_worker("manual"));
    d.open_sync_hot_window();
    EXPECT_EQ(d._sync_hot_interval_ms, 0);
    EXPECT_FALSE(d._sync_hot_timer->isActive());
    EXPECT_FALSE(d._sync_timer->isActive());
    EXPECT_EQ(d.workers_started(), 1);
}

TEST(SyncStatusLine, ReadsTheToggleConsentStateAndLastGoodCycle) {
    test::ScopedEnv tz("TZ", std::string("UTC"));
    const double at_1405 = 1'800'000'000.0 - 8 * 3600 + 14 * 3600 + 5 * 60;  // 14:05 UTC that day
    struct Case {
        bool on, ready;
        gs::SyncStatus status;
        double last_ok;
        const char* want;
    };
    const Case cases[] = {
        {false, true, {"ok", "", 0}, at_1405, "Sync is off.  Nothing leaves this computer."},
        {true, false, {"idle", "", 0}, 0, "Sync is waiting on your okay.  Nothing has left this computer."},
        {true, true, {"syncing", "", 0}, 0, "Syncing right now..."},
        {true, true, {"purged", "", 0}, 0, "The server copy is deleted."},
        {true, true, {"purged", "Deleted 4 records.", 0}, 0, "Deleted 4 records."},
        {true, true, {"signed_out", "x", 0}, 0, "Sync is waiting until you sign in again (the Account tab)."},
        {true, true, {"offline", "x", 0}, 0, "The sync service can't be reached right now.  Sync will retry."},
        {true, true, {"rate_limited", "x", 0}, 0, "The sync service asked Orvane to slow down.  Sync will retry."},
        {true, true, {"error", "http 500", 0}, 0, "Sync didn't finish: http 500.  It will retry."},
        {true, true, {"error", "", 0}, 0, "Sync didn't finish: something went wrong.  It will retry."},
        {true, true, {"idle", "", 0}, 0, "Sync is on.  Nothing has synced yet."},
        {true, true, {"ok", "3 in, 0 out", 0}, at_1405, "Last synced at 14:05.  3 in, 0 out"},
        {true, true, {"idle", "", 0}, at_1405, "Last synced at 14:05."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gs::sync_status_text(c.on, c.ready, c.status, c.last_ok), QString::fromUtf8(c.want)) << c.want;
}

TEST(SyncDriver, APushHeldByTheServerEndsSoonAfterShutdown) {
    orvane::os::fake::ScopedFakePlatform platform;
    gs::reset_sync_shutdown_for_tests();
    test::TempDir dir;
    test::FakeBackend backend;
    backend.add_account("me@example.org", "pw");
    ConfigManager config{dir.file("config.json"), json::object()};
    settings::zuveve_backend_url.set(config, backend.base_url());
    ASSERT_TRUE(save_session(config, "me@example.org", backend.session_for("me@example.org")));
    osync::SYNC_ENABLED.set(config, true);
    osync::record_consent(config);
    BrainDumpStore captures{dir.file("brain_dump.json")};
    captures.add("call the plumber");
    test::FakeBackend::Reply held;
    held.hold = true;
    held.body = json{{"ok", true}};
    backend.queue("POST /v1/sync/push", held);

    gs::DriverWindow w;
    w.config = &config;
    w.stores = [&captures] { return gs::StoresMap{{"brain_dump", osync::sync_store(captures)}}; };
    test::FakeUiPorts ui;
    gs::SyncDriver driver(ui, std::move(w), gs::program_driver_options());
    ASSERT_TRUE(driver.start_sync_worker("manual"));
    ASSERT_TRUE(backend.wait_held("POST /v1/sync/push", 20000));
    // The abort ends the held request: the worker has stopped within the
    // shutdown's wait and is gone from the live set.
    driver.shutdown_sync();
    EXPECT_EQ(gs::live_sync_workers(), 0);
    backend.release();
    gs::reset_sync_shutdown_for_tests();
}
