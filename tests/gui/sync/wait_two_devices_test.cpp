// Two computers of one person, each with its own data folder, against the
// fake backend: a capture made on one reaches the other through its held
// wait, and an idle computer keeps exactly one request open per hold.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "core/config_manager.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/timers.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "core/clock.h"
#include "gui/preferences/sync/sync_driver.h"
#include "gui/preferences/sync/wait_side.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_store.h"
#include "sync/sync_switch.h"

namespace orvane {
namespace wait_two_devices {

namespace gs = gui::sync;
namespace osync = orvane::sync;

const char* const EMAIL = "me@example.org";
const char* const WAIT = "GET /v1/sync/wait";

struct Device {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    BrainDumpStore captures{dir.file("brain_dump.json")};
    TimerStore timers{dir.file("timers.json")};
    test::FakeUiPorts ui;
    std::unique_ptr<gs::SyncDriver> driver;
    gs::WaitSide* side = nullptr;

    explicit Device(test::FakeBackend& backend) {
        settings::zuveve_backend_url.set(config, backend.base_url());
        EXPECT_TRUE(save_session(config, EMAIL, backend.session_for(EMAIL)));
        osync::SYNC_ENABLED.set(config, true);
        osync::record_consent(config);
        gs::DriverWindow w;
        w.config = &config;
        w.stores = [this] {
            gs::StoresMap map;
            map.emplace_back("brain_dump", osync::sync_store(captures));
            map.emplace_back("timer", osync::sync_store(timers));
            return map;
        };
        driver = std::make_unique<gs::SyncDriver>(ui, std::move(w), gs::program_driver_options());
        side = new gs::WaitSide(*driver, {.transport = gs::session_transport(driver->config()),
                                           .now = [] { return orvane::now(); },
                                           .channel_now = [] { return orvane::now(); }});
    }
    ~Device() {
        driver->shutdown_sync(5000);
        driver.reset();
    }
    bool has(const std::string& words) const {
        for (const auto& c : captures.all(std::nullopt))
            if (c.content == words) return true;
        return false;
    }
    bool settle(int ms = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            orvane::test::run_events_once();
            if (driver->_sync_state.state != "syncing" && !driver->sync_cycle_in_flight()) return true;
            QTest::qWait(5);
        }
        return false;
    }
};

struct TwoDevices {
    os::fake::ScopedFakePlatform platform;
    test::FakeBackend backend;
    std::unique_ptr<Device> a, b;
    TwoDevices() {
        gs::reset_sync_shutdown_for_tests();
        backend.add_account(EMAIL, "pw");
        a = std::make_unique<Device>(backend);
        b = std::make_unique<Device>(backend);
    }
    ~TwoDevices() {
        a.reset();
        b.reset();
        gs::reset_sync_shutdown_for_tests();
    }
};

TEST(WaitTwoDevices, ACaptureFromTheOtherComputerArrivesThroughTheHeldWait) {
    TwoDevices t;
    // The first hold ends without news after a second, as a quiet hold does.
    auto quiet = test::FakeBackend::json_reply(
        200, json{{"ok", true}, {"records", json::array()}, {"more", false}, {"cursor", 0}, {"waited", true}});
    quiet.delay_ms = 1000;
    t.backend.queue(WAIT, quiet);
    t.a->driver->apply_sync_cadence();
    ASSERT_TRUE(t.a->side->_wait_channel);
    ASSERT_TRUE(t.backend.wait_for(WAIT, 2));
    ASSERT_TRUE(t.backend.wait_held(WAIT));
    // Idle: that one request stays open; nothing polls beside it.
    QTest::qWait(3000);
    EXPECT_EQ(t.backend.count(WAIT), 2);
    EXPECT_TRUE(t.a->side->wait_channel_active());
    EXPECT_EQ(t.a->driver->workers_started(), 0);

    // B captures something and its cycle sends it.
    t.b->captures.add("bring the blue folder");
    ASSERT_TRUE(t.b->driver->start_sync_worker("manual"));
    ASSERT_TRUE(t.b->settle());
    ASSERT_EQ(t.b->driver->_sync_state.msg, "0 in, 1 out");
    // Within two seconds of the push.
    QTRY_VERIFY_WITH_TIMEOUT(t.a->has("bring the blue folder"), 2000);
    EXPECT_EQ(t.a->driver->_sync_state.msg, "1 in, 0 out");
    EXPECT_EQ(t.a->driver->workers_started(), 0);  // no cycle of A's carried it
    // The answer moved A's cursor; the next hold asks from there.
    ASSERT_TRUE(t.backend.wait_for(WAIT, 3));
    const double cursor = t.a->config.get({"state", osync::CURSOR_KEY}).get<double>();
    EXPECT_GT(cursor, 0.0);
    EXPECT_DOUBLE_EQ(std::stod(t.backend.requests(WAIT).back().query.at("since")), cursor);
}

TEST(WaitTwoDevices, StoppingDuringAHeldRequestIsPrompt) {
    TwoDevices t;
    t.a->driver->apply_sync_cadence();
    ASSERT_TRUE(t.backend.wait_held(WAIT));
    QTRY_VERIFY_WITH_TIMEOUT(t.a->side->_wait_channel && t.a->side->_wait_channel->is_open(), 10000);
    QElapsedTimer clock;
    clock.start();
    t.a->driver->shutdown_sync(5000);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(t.a->side->_wait_channel);
    // Nothing opens a new one after shutdown.
    t.a->driver->apply_sync_cadence();
    EXPECT_FALSE(t.a->side->_wait_channel);
    QTest::qWait(500);
    EXPECT_EQ(t.backend.count(WAIT), 1);
}

}  // namespace wait_two_devices
}  // namespace orvane
