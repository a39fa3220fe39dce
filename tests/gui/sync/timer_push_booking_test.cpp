// The phone's ring for the shared timer, from the main window's side: the
// booking brought in line after each local change against the fake backend
// with a real timer store, the ring for a countdown that ran out here, the
// booking kept across a restart, and the window's timer pill and store
// reaching it through the driver.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "core/config_manager.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/timers.h"
#include "fakes/frame_parts.h"
#include "fakes/later_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/program_ports.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/window_sync.h"
#include "gui/preferences/sync/timer_push_booking.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"
#include "sync/sync_switch.h"
#include "sync/timer_push.h"
#include "sync_fixture.h"

using namespace orvane;
namespace gs = orvane::gui::sync;
namespace osync = orvane::sync;

namespace {

const char* kEmail = "me@example.org";
const char* kLabel = "ask Sam about the divorce papers";

struct Sent {
    std::string op, key;
    double fire_at = 0.0;
    std::string body;
};

struct BookingFixture {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    test::FakeBackend backend;
    std::string token;
    TimerStore timers{""};
    bool ready = true;
    double t0 = 0.0;
    std::unique_ptr<gs::TimerPushBooking> booking;

    BookingFixture() {
        backend.add_account(kEmail, "pw");
        token = backend.session_for(kEmail);
        t0 = std::floor(stamp());
        make();
    }
    // A new booking object over the same configuration, as after a restart.
    void make() {
        gs::TimerPushHooks h;
        h.config = &config;
        h.sync_ready = [this] { return ready; };
        h.timer_store = [this] { return &timers; };
        h.transport = [this] { return std::make_shared<osync::WorkerTransport>(backend.base_url(), token); };
        booking = std::make_unique<gs::TimerPushBooking>(std::move(h));
    }
    Timer start(const char* preset, long long length, long long lane = 0, const char* mode = "countdown") {
        NewTimer n;
        n.preset = preset;
        n.mode = mode;
        n.label = kLabel;
        n.length_sec = length;
        n.started_at = t0;
        n.lane = lane;
        return timers.start(n);
    }
    // Every push call so far, in order, once `n` have arrived.
    std::vector<Sent> calls(std::size_t n) {
        std::vector<Sent> out;
        for (int i = 0; i < 1000; ++i) {
            out.clear();
            for (const auto& r : backend.requests()) {
                if (r.path.rfind("/v1/push/", 0) != 0) continue;
                const json b = r.json_body();
                out.push_back({r.path.substr(9), b.value("key", ""), b.value("fire_at", 0.0), b.value("body", "")});
            }
            if (out.size() >= n) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }
    // Lets anything more arrive, then the count.
    std::size_t settled_count() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return calls(0).size();
    }
};

}  // namespace

TEST(TimerPushBooking, StartPauseResumeAndStopMoveOneBooking) {
    BookingFixture f;
    const Timer t = f.start("pomodoro", 1500);
    const std::string key = osync::push_key(t.id);
    f.booking->timer_push_reconcile();
    ASSERT_TRUE(f.timers.pause(t.id, f.t0 + 100));
    f.booking->timer_push_reconcile();
    ASSERT_TRUE(f.timers.resume(t.id, f.t0 + 160));
    f.booking->timer_push_reconcile();
    // Nothing changed: nothing is sent.
    f.booking->timer_push_reconcile();
    const auto calls = f.calls(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "schedule");
    EXPECT_DOUBLE_EQ(calls[0].fire_at, f.t0 + 1500);
    EXPECT_EQ(calls[0].body, "Pomodoro is done. 25 minutes.");
    EXPECT_EQ(calls[1].op, "cancel");
    EXPECT_EQ(calls[2].op, "schedule");
    EXPECT_DOUBLE_EQ(calls[2].fire_at, f.t0 + 1560);
    for (const Sent& c : calls) EXPECT_EQ(c.key, key);
    EXPECT_EQ(f.settled_count(), 3u);
    ASSERT_TRUE(f.booking->_timer_push_state);
    EXPECT_DOUBLE_EQ(f.booking->_timer_push_state->fire_at, f.t0 + 1560);

    ASSERT_TRUE(f.timers.stop(t.id));
    f.booking->timer_push_reconcile();
    const auto after = f.calls(4);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[3].op, "cancel");
    EXPECT_EQ(after[3].key, key);
    EXPECT_FALSE(f.booking->_timer_push_state);
    EXPECT_TRUE(f.backend.bookings(kEmail).empty());
    // The label never travels.
    for (const auto& r : f.backend.requests()) EXPECT_EQ(r.body.find("Sam"), std::string::npos);
}

TEST(TimerPushBooking, ANewSharedTimerTakesThePlaceOfTheOldBooking) {
    BookingFixture f;
    const Timer a = f.start("pomodoro", 1500);
    f.booking->timer_push_reconcile();
    f.t0 += 30;
    const Timer b = f.start("break", 300);
    f.timers.settle();
    f.booking->timer_push_reconcile();
    const auto calls = f.calls(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].op, "cancel");
    EXPECT_EQ(calls[1].key, osync::push_key(a.id));
    EXPECT_EQ(calls[2].op, "schedule");
    EXPECT_EQ(calls[2].key, osync::push_key(b.id));
    EXPECT_EQ(calls[2].body, "Break is done. 5 minutes.");
    const auto bookings = f.backend.bookings(kEmail);
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_TRUE(bookings.count(osync::push_key(b.id)));
}

TEST(TimerPushBooking, OtherLanesCountUpsAndSyncOffAreNeverBooked) {
    BookingFixture f;
    const Timer side = f.start("custom", 600, 1);
    f.booking->timer_push_reconcile();
    f.booking->timer_push_ring(side.to_dict());
    f.start("flow", 0, 0, "countup");
    f.booking->timer_push_reconcile();
    EXPECT_EQ(f.settled_count(), 0u);
    EXPECT_FALSE(f.booking->_timer_push_state);

    BookingFixture off;
    off.ready = false;
    const Timer t = off.start("pomodoro", 1500);
    off.booking->timer_push_reconcile();
    off.booking->timer_push_ring(t.to_dict());
    EXPECT_FALSE(off.booking->_timer_push_sender);  // not even made
    EXPECT_EQ(off.settled_count(), 0u);
}

TEST(TimerPushBooking, ACountdownThatRanOutHereRingsAtOnceAndKeepsItsBooking) {
    BookingFixture f;
    const Timer t = f.start("custom", 60);
    const std::string key = osync::push_key(t.id);
    f.booking->timer_push_reconcile();
    ASSERT_EQ(f.calls(1).size(), 1u);
    // The pill's settle ends it as finished, reports the change, then rings.
    const auto changed = f.timers.settle(f.t0 + 61);
    ASSERT_EQ(changed.size(), 1u);
    ASSERT_EQ(changed[0].outcome, "finished");
    f.booking->timer_push_reconcile();
    EXPECT_FALSE(f.booking->_timer_push_state);
    f.booking->timer_push_ring(changed[0].to_dict());
    const auto calls = f.calls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, "send");
    EXPECT_EQ(calls[1].key, key);
    EXPECT_EQ(calls[1].body, "Timer is done. 1 minute.");
    EXPECT_EQ(f.settled_count(), 2u);  // no cancel
    ASSERT_EQ(f.booking->_timer_push_rang.size(), 1u);
    EXPECT_EQ(f.booking->_timer_push_rang.front(), key);

    // The 13th rung key pushes out the first.
    for (int i = 0; i < 12; ++i) {
        json r = changed[0].to_dict();
        r["id"] = "other-" + std::to_string(i);
        f.booking->timer_push_ring(r);
    }
    EXPECT_EQ(f.booking->_timer_push_rang.size(), 12u);
    EXPECT_EQ(f.booking->_timer_push_rang.front(), "timer:other-0:end");
    EXPECT_EQ(f.booking->_timer_push_rang.back(), "timer:other-11:end");
}

TEST(TimerPushBooking, ARingClearsTheBookingOfItsKeySoNoCancelFollows) {
    BookingFixture f;
    const Timer t = f.start("pomodoro", 1500);
    f.booking->timer_push_reconcile();
    f.booking->timer_push_ring(t.to_dict());
    EXPECT_FALSE(f.booking->_timer_push_state);
    ASSERT_TRUE(f.timers.stop(t.id));
    f.booking->timer_push_reconcile();
    const auto calls = f.calls(2);
    EXPECT_EQ(f.settled_count(), 2u);
    EXPECT_EQ(calls[1].op, "send");
}

TEST(TimerPushBooking, ABackendWithoutThePushRoutesIsCountedUnavailable) {
    BookingFixture f;
    f.backend.absent("POST /v1/push/schedule");
    f.start("pomodoro", 1500);
    f.booking->timer_push_reconcile();
    ASSERT_TRUE(f.booking->_timer_push_sender);
    QTRY_COMPARE_WITH_TIMEOUT(f.booking->_timer_push_sender->stats().unavailable, 1, 10000);
    const osync::PushStats s = f.booking->_timer_push_sender->stats();
    EXPECT_EQ(s.failed + s.dropped + s.scheduled + s.canceled + s.sent, 0);
    EXPECT_EQ(f.settled_count(), 1u);
}

TEST(TimerPushBooking, TheBookingOutlivesARestartAndAStaleOneIsCancelled) {
    BookingFixture f;
    const Timer t = f.start("pomodoro", 1500);
    f.booking->timer_push_reconcile();
    const json kept = f.config.get({"state", gs::TIMER_PUSH_BOOKING_KEY});
    EXPECT_EQ(kept.value("key", ""), osync::push_key(t.id));
    EXPECT_DOUBLE_EQ(kept.value("fire_at", 0.0), f.t0 + 1500);
    ASSERT_EQ(f.calls(1).size(), 1u);

    // The program ends mid-countdown; the timer is stopped after the restart.
    f.booking.reset();
    f.make();
    ASSERT_TRUE(f.timers.stop(t.id));
    f.booking->timer_push_reconcile();
    const auto calls = f.calls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, "cancel");
    EXPECT_EQ(calls[1].key, osync::push_key(t.id));
    EXPECT_TRUE(f.config.get({"state", gs::TIMER_PUSH_BOOKING_KEY}).is_null());
    // After stop nothing is made or sent.
    f.booking->stop();
    f.start("pomodoro", 1500);
    f.booking->timer_push_reconcile();
    EXPECT_EQ(f.settled_count(), 2u);
}

TEST(TimerPushBooking, TheWindowsPillAndStoreReachTheBookingThroughTheDriver) {
    orvane::os::fake::ScopedFakePlatform platform;
    forget_session_memory();
    gs::reset_sync_shutdown_for_tests();
    BookingFixture f;
    f.booking.reset();
    settings::zuveve_backend_url.set(f.config, f.backend.base_url());
    ASSERT_TRUE(save_session(f.config, kEmail, f.token));
    osync::SYNC_ENABLED.set(f.config, true);
    osync::record_consent(f.config);

    gs::DriverOptions options = gs::program_driver_options();
    options.startup_delay_ms = 3600 * 1000;
    options.run_cycle = [](const gs::CycleContext&) {
        osync::CycleResult r;
        r.ok = true;
        return r;
    };
    test::WithSync<> parts(options);
    test::CoworkSet ringing;
    gui::dashboard::WindowStores stores;
    stores.timer_store = &f.timers;
    {
        gui::dashboard::Dashboard window(orvane::test::program_ports(), parts, &f.config, false, stores, orvane::test::placeholder_pages());
        // What the finished-timer path does first: the phone's ring.
        ringing.ring = [&window](const json& timer) { window.frame().sync().timer_push_ring(window, timer); };
        window.attach_coworking(ringing, ringing);
        gs::SyncDriver* driver = gs::driver_of(window);
        ASSERT_TRUE(driver);
        ASSERT_TRUE(gs::timer_push_booking_of(window));
        auto* pill = window.findChild<gui::timer_pill::TimerPill*>();
        ASSERT_TRUE(pill);

        driver->_sync_hot_until = 0;
        ASSERT_TRUE(
            pill->start(QStringLiteral("pomodoro"), QStringLiteral("countdown"), QString::fromUtf8(kLabel), 1500));
        EXPECT_GT(driver->_sync_hot_until, 0.0);  // the store's signal opened the hot window
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.bookings(kEmail).size(), std::size_t{1}, 10000);
        ASSERT_TRUE(pill->stop_timer());
        QTRY_VERIFY_WITH_TIMEOUT(f.backend.bookings(kEmail).empty(), 10000);

        // A short countdown started from the Clock panel's path runs out;
        // the pill's settle rings the phone.
        NewTimer n;
        n.length_sec = 1;
        n.lane = 0;
        n.started_at = stamp() - 0.5;
        const Timer t = f.timers.start(n);
        window.on_timer_changed_locally();
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.bookings(kEmail).size(), std::size_t{1}, 10000);
        QTest::qWait(700);
        pill->tick();
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.sent_pushes(kEmail).size(), std::size_t{1}, 10000);
        EXPECT_EQ(f.backend.sent_pushes(kEmail)[0].value("key", ""), osync::push_key(t.id));
        EXPECT_EQ(f.backend.sent_pushes(kEmail)[0].value("body", ""), "Timer is done.");
        window.frame().sync().shutdown_sync(window);
    }
    for (const auto& r : f.backend.requests()) EXPECT_EQ(r.body.find("Sam"), std::string::npos);
    gs::reset_sync_shutdown_for_tests();
    forget_session_memory();
}
