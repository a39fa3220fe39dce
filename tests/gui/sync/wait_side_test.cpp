// The main window's side of the held wait, offscreen over the fake backend
// with a saved session: what it applies here and what it leaves to a
// cycle, the hot window a timer record opens, the kinds it listens for,
// and the channel coming back after a sign-out once a cycle went well.
#include <gtest/gtest.h>

#include <QTest>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/timers.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/sync/sync_driver.h"
#include "gui/preferences/sync/wait_side.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"
#include "sync/sync_store.h"
#include "sync/sync_switch.h"

namespace orvane {
namespace wait_side {

namespace gs = gui::sync;
namespace osync = orvane::sync;

const char* const EMAIL = "me@example.org";

json capture_envelope(const std::string& id, double at, const std::string& words) {
    return json{{"kind", "brain_dump"},
                {"id", id},
                {"updated_at", at},
                {"deleted", false},
                {"payload", json{{"id", id}, {"content", words}, {"created_at", at}, {"updated_at", at}}}};
}
json answer_of(const std::vector<json>& records, double cursor) {
    return json{{"ok", true}, {"records", records}, {"more", false}, {"cursor", cursor}, {"now", orvane::now()}};
}
json captures_answer(int n, double cursor, const std::string& prefix = "phone-") {
    std::vector<json> records;
    const double at = orvane::now() - 60;
    for (int i = 0; i < n; ++i)
        records.push_back(capture_envelope(prefix + std::to_string(i), at, "capture " + std::to_string(i)));
    return answer_of(records, cursor);
}

// A store the program can send from but not write into.
struct PushOnlyStore final : osync::SyncStore {
    void list(std::optional<double>, const Visit&) const override {}
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> none;
        return none;
    }
};

struct SideFixture {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    test::FakeBackend backend;
    ConfigManager config{dir.file("config.json")};
    BrainDumpStore captures{dir.file("brain_dump.json")};
    TimerStore timers{dir.file("timers.json")};
    int notes_repaints = 0, today_repaints = 0;
    test::FakeUiPorts ui;
    std::unique_ptr<gs::SyncDriver> driver;
    gs::WaitSide* side = nullptr;

    explicit SideFixture(std::optional<std::vector<std::string>> scope = std::nullopt) {
        gs::reset_sync_shutdown_for_tests();
        backend.add_account(EMAIL, "pw");
        settings::zuveve_backend_url.set(config, backend.base_url());
        EXPECT_TRUE(save_session(config, EMAIL, backend.session_for(EMAIL)));
        osync::SYNC_ENABLED.set(config, true);
        osync::record_consent(config, std::nullopt, std::nullopt, scope);
        gs::DriverWindow w;
        w.config = &config;
        w.stores = [this] {
            gs::StoresMap map;
            map.emplace_back("brain_dump", osync::sync_store(captures));
            map.emplace_back("timer", osync::sync_store(timers));
            map.emplace_back("goal", std::make_shared<PushOnlyStore>());
            return map;
        };
        w.refresh_notes_list = [this] { ++notes_repaints; };
        w.refresh_today = [this] { ++today_repaints; };
        driver = std::make_unique<gs::SyncDriver>(ui, std::move(w), gs::program_driver_options());
        side = new gs::WaitSide(*driver, {.transport = gs::session_transport(driver->config()),
                                           .now = [] { return orvane::now(); },
                                           .channel_now = [] { return orvane::now(); }});
    }
    ~SideFixture() {
        driver->shutdown_sync(5000);
        driver.reset();
        gs::reset_sync_shutdown_for_tests();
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
    double cursor() { return config.get({"state", osync::CURSOR_KEY}).get<double>(); }
};

TEST(WaitSide, OverFiftyRecordsGoToAnUrgentCycleAndFiftyAreAppliedHere) {
    SideFixture f;
    // Inside the 20 s floor: only an urgent cycle may start.
    f.driver->_sync_last_started_at = orvane::now();
    f.side->on_wait_answer(captures_answer(51, 51));
    EXPECT_EQ(f.driver->workers_started(), 1);
    ASSERT_FALSE(f.driver->_sync_cycle_log.empty());
    EXPECT_EQ(f.driver->_sync_cycle_log.back().first, "wait-overflow");
    EXPECT_TRUE(f.captures.all(std::nullopt).empty());
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.driver->_sync_state.state, "ok");
    EXPECT_TRUE(f.captures.all(std::nullopt).empty());  // nothing on the server: the answer was not applied

    const int repaints = f.notes_repaints;
    f.side->on_wait_answer(captures_answer(50, 50));
    EXPECT_EQ(f.captures.all(std::nullopt).size(), 50u);
    EXPECT_EQ(f.driver->_sync_state.state, "ok");
    EXPECT_EQ(f.driver->_sync_state.msg, "50 in, 0 out");
    EXPECT_EQ(f.notes_repaints, repaints + 1);
    EXPECT_DOUBLE_EQ(f.cursor(), 50.0);
    EXPECT_EQ(f.driver->workers_started(), 1);
}

TEST(WaitSide, AnswersAreDroppedWhileACycleRunsOrSyncCannotWriteAndComeWithACycle) {
    SideFixture f;
    // The server has the capture; the cycle's pull is held on the way.
    const json env = capture_envelope("phone-held", orvane::now() - 30, "from the phone");
    f.backend.put_record(EMAIL, env);
    auto held = test::FakeBackend::json_reply(200, answer_of({env}, 1));
    held.hold = true;
    f.backend.queue("GET /v1/sync/pull", held);
    ASSERT_TRUE(f.driver->start_sync_worker("manual"));
    ASSERT_TRUE(f.backend.wait_held("GET /v1/sync/pull"));
    f.side->on_wait_answer(answer_of({env}, 1));
    EXPECT_TRUE(f.captures.all(std::nullopt).empty());
    f.backend.release();
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.captures.all(std::nullopt).size(), 1u);
    EXPECT_EQ(f.captures.all(std::nullopt)[0].content, "from the phone");

    // Not applied: a consented store that could not be read at start-up,
    // or sync switched off.
    f.driver->_unreadable_kinds.insert("timer");
    f.side->on_wait_answer(captures_answer(2, 9, "unread-"));
    f.driver->_unreadable_kinds.clear();
    osync::SYNC_ENABLED.set(f.config, false);
    f.side->on_wait_answer(captures_answer(2, 9, "off-"));
    EXPECT_EQ(f.captures.all(std::nullopt).size(), 1u);
    EXPECT_DOUBLE_EQ(f.cursor(), 1.0);
}

TEST(WaitSide, ATimerRecordOpensTheHotWindowEvenWhenItLost) {
    SideFixture f;
    NewTimer fields;
    fields.length_sec = 600;
    fields.lane = 0;  // the shared lane
    const Timer mine = f.timers.start(fields);
    ASSERT_EQ(f.driver->_sync_hot_until, 0.0);
    json older =
        json{{"kind", "timer"},
             {"id", mine.id},
             {"updated_at", 1000.0},
             {"deleted", false},
             {"payload",
              json{{"id", mine.id}, {"lane", 0}, {"mode", "countdown"}, {"length_sec", 60}, {"label", "phone's"}}}};
    f.side->on_wait_answer(answer_of({older}, 3));
    EXPECT_GT(f.driver->_sync_hot_until, orvane::now() + 500);
    EXPECT_EQ(f.driver->_sync_state.state, "idle");  // nothing applied, no status
    EXPECT_EQ(f.timers.get(mine.id)->label, "");
    EXPECT_EQ(f.notes_repaints, 0);
}

TEST(WaitSide, ItListensForTheConsentedKindsThisComputerCanWrite) {
    {
        SideFixture f(std::vector<std::string>{"note", "goal", "timer", "brain_dump"});
        // note: no store here; goal: a store that cannot take records.
        EXPECT_EQ(f.side->sync_wait_kinds(), (std::vector<std::string>{"brain_dump", "timer"}));
        EXPECT_TRUE(f.side->apply_wait_channel_state());
        ASSERT_TRUE(f.side->_wait_channel);
        EXPECT_EQ(f.side->wait_kinds(), (std::vector<std::string>{"brain_dump", "timer"}));
        ASSERT_TRUE(f.backend.wait_held("GET /v1/sync/wait"));
        const auto asked = f.backend.requests("GET /v1/sync/wait");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().query.at("kinds"), "brain_dump,timer");
        QTRY_VERIFY_WITH_TIMEOUT(f.side->wait_channel_active(), 10000);
        // Sync off: closed at the next pass.
        osync::SYNC_ENABLED.set(f.config, false);
        EXPECT_FALSE(f.side->apply_wait_channel_state());
        EXPECT_FALSE(f.side->_wait_channel->wanted());
    }
    SideFixture f(std::vector<std::string>{"note", "goal"});
    EXPECT_TRUE(f.side->sync_wait_kinds().empty());
    EXPECT_FALSE(f.side->apply_wait_channel_state());
    ASSERT_TRUE(f.side->_wait_channel);
    EXPECT_FALSE(f.side->_wait_channel->wanted());
}

TEST(WaitSide, AfterASignOutTheChannelResumesOnceACycleWentWell) {
    SideFixture f;
    f.backend.queue("GET /v1/sync/wait", test::FakeBackend::json_reply(401, test::FakeBackend::error_body("x", "y")));
    f.driver->apply_sync_cadence();
    ASSERT_TRUE(f.side->_wait_channel);
    QTRY_COMPARE_WITH_TIMEOUT(f.side->_wait_channel->disabled_reason(), std::string(gs::WAIT_OFF_SIGNED_OUT), 10000);
    f.driver->apply_sync_cadence();
    QTest::qWait(600);
    EXPECT_FALSE(f.side->wait_channel_active());
    EXPECT_EQ(f.backend.count("GET /v1/sync/wait"), 1);
    // A good cycle lifts the block; the next cadence pass opens it again.
    ASSERT_TRUE(f.driver->start_sync_worker("manual"));
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.driver->_sync_state.state, "ok");
    f.driver->apply_sync_cadence();
    EXPECT_TRUE(f.side->wait_channel_active());
    ASSERT_TRUE(f.backend.wait_for("GET /v1/sync/wait", 2));
    // Shut down: stopped within its wait, and nothing makes a new one.
    f.driver->shutdown_sync(5000);
    EXPECT_FALSE(f.side->_wait_channel);
    EXPECT_FALSE(f.side->ensure_wait_channel());
}

}  // namespace wait_side
}  // namespace orvane
