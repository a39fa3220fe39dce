// The developer buttons of the timers shared with the phone, pressed
// through the controller of a real main window over the real timer store
// (on a clock the test moves), the window's own sync driver and the fake
// backend: ending a countdown now, a stopwatch stopped instead, a Pomodoro
// from the phone replacing the desktop's, the readouts, and the ring test
// on its own thread with each of the backend's answers.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/timers.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/later_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/developer/dev_tools/timer_readouts.h"
#include "gui/window/dashboard/window_sync.h"
#include "gui/preferences/sync/sync_worker.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace dev_timer_push_test {

using orvane::test::ShownResult;

constexpr double T0 = 1'765'000'000.0;

struct DevTimerRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{T0};
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    TimerStore timers{dir.file("timers.json")};
    // The finish path is the window's own; the test sees what reaches its
    // co-working.
    test::CoworkSet cowork;
    std::vector<json>& finished = cowork.rings;
    test::WithSync<> parts;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    DevTools* dev = nullptr;
    test::FakeUiPorts ui;
    test::DevResults results{ui};

    explicit DevTimerRows() {
        gui::sync::reset_sync_shutdown_for_tests();
        gui::dashboard::WindowStores s;
        s.timer_store = &timers;
        window = std::make_unique<gui::dashboard::Dashboard>(ui, parts, &config, false, s,
                                                             orvane::test::placeholder_pages());
        window->attach_coworking(cowork, cowork);
        dev = new DevTools(*window);
    }
    ~DevTimerRows() override {
        if (auto* d = gui::sync::driver_of(*window)) d->shutdown_sync(3000);
        window.reset();
        gui::sync::reset_sync_shutdown_for_tests();
    }
    ShownResult press(const char* handler) {
        results.clear();
        EXPECT_TRUE(dev->run_handler(handler));
        EXPECT_EQ(results.shown().size(), 1u) << handler;
        return results.shown().empty() ? ShownResult{} : results.last();
    }
};

TEST_F(DevTimerRows, EndNowFinishesAPausedCountdownAtItsTrueEndThroughTheFinishPath) {
    NewTimer n;
    n.label = "Essay";
    n.length_sec = 1500;
    const Timer t = timers.start(n);
    clock.advance(100);
    ASSERT_TRUE(timers.pause(t.id));
    clock.advance(40);
    ASSERT_TRUE(timers.resume(t.id));  // 40 s banked
    clock.advance(60);
    ASSERT_TRUE(timers.pause(t.id));  // paused again at the press
    clock.advance(30);
    const double pressed = clock.now();

    const ShownResult r = press("_dev_timer_end_now");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Wound Essay back past its own end and settled it.\n\n")));
    const Timer ended = *timers.get(t.id);
    EXPECT_EQ(ended.outcome, "finished");
    EXPECT_DOUBLE_EQ(ended.paused_at, 0.0);
    EXPECT_DOUBLE_EQ(ended.paused_total_sec, 0.0);
    // Its true end, start + length + banked pauses, one second before the press.
    EXPECT_DOUBLE_EQ(ended.ended_at, ended.started_at + 1500.0 + ended.paused_total_sec);
    EXPECT_DOUBLE_EQ(ended.ended_at, pressed - 1.0);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["id"], t.id);
    EXPECT_EQ(finished[0]["outcome"], "finished");
    EXPECT_FALSE(timers.active().has_value());
}

TEST_F(DevTimerRows, EndNowStopsAStopwatchAndRingsNothing) {
    NewTimer n;
    n.preset = "flow";
    n.mode = "countup";
    const Timer t = timers.start(n);
    clock.advance(300);
    const ShownResult r = press("_dev_timer_end_now");
    EXPECT_EQ(r.message, QStringLiteral("flow counts up, so there is nothing to run out. Stopped it instead."));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(timers.get(t.id)->outcome, "stopped");
    EXPECT_TRUE(finished.empty());

    EXPECT_EQ(press("_dev_timer_end_now").message, QStringLiteral("Nothing is running right now."));
    EXPECT_FALSE(results.last().error);
}

TEST_F(DevTimerRows, APhonePomodoroReplacesTheDesktopTimerInTheSharedLane) {
    NewTimer n;
    n.label = "Desk";
    n.length_sec = 600;
    const Timer desk = timers.start(n);
    ASSERT_EQ(desk.lane, SHARED_LANE);
    clock.advance(5);
    const ShownResult r = press("_dev_timer_phone_pomodoro");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Applied a 2 minute Pomodoro that says it came from your phone")));
    EXPECT_EQ(timers.get(desk.id)->outcome, "replaced");
    const auto phone = timers.active();
    ASSERT_TRUE(phone.has_value());
    EXPECT_EQ(phone->device, "phone");
    EXPECT_EQ(phone->preset, "pomodoro");
    EXPECT_EQ(phone->mode, "countdown");
    EXPECT_EQ(phone->label, "Pomodoro");
    EXPECT_EQ(phone->length_sec, 120);
    EXPECT_EQ(phone->lane, SHARED_LANE);
    EXPECT_DOUBLE_EQ(phone->started_at, clock.now());
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(phone->id)).version(), QUuid::Random);
}

TEST_F(DevTimerRows, TheStateReadoutListsTheRunningAndTheEnded) {
    NewTimer tea;
    tea.label = "Tea";
    tea.length_sec = 180;
    const Timer first = timers.start(tea);
    clock.advance(200);
    timers.settle();  // Tea ran out
    NewTimer work;
    work.label = "Deep work";
    work.length_sec = 1500;
    const Timer running = timers.start(work);
    clock.advance(65);
    const QStringList lines = press("_dev_timer_state").message.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("RUNNING NOW"));
    EXPECT_EQ(lines[1], QStringLiteral("  id            ") + QString::fromStdString(running.id.substr(0, 8)));
    EXPECT_EQ(lines[4], QStringLiteral("  label         Deep work"));
    EXPECT_EQ(lines[5], QStringLiteral("  length        1500s"));
    EXPECT_EQ(lines[7], QStringLiteral("  paused        no  (banked 0.000s)"));
    EXPECT_EQ(lines[9], QStringLiteral("  pill shows    23:55"));
    EXPECT_EQ(lines[11], QStringLiteral("LAST 1 ENDED"));
    EXPECT_EQ(lines[12], QStringLiteral("  custom    finished  ended %1  ran 03:00  (desktop)")
                             .arg(instant_text(first.started_at + 180, true)));
    EXPECT_EQ(lines[14], QStringLiteral("2 timers held, 0 delete markers."));
    EXPECT_TRUE(lines.contains(QStringLiteral("THE CLOCK (timers only)")));
}

TEST_F(DevTimerRows, TheCadenceSaysOffWhenTodaysShareIsSpentWhateverTheBriskWindowSays) {
    gui::sync::SyncDriver* driver = gui::sync::driver_of(*window);
    ASSERT_NE(driver, nullptr);
    driver->sync_timer_cycles_today_count();  // today's UTC day
    driver->_sync_timer_cycles_today = 4000;
    driver->_sync_hot_until = orvane::now() + 300;
    driver->_sync_cycle_log.emplace_back("timer-local", orvane::now() - 30);
    const QString text = press("_dev_timer_sync_cadence").message;
    EXPECT_FALSE(results.last().error);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("CADENCE\n  rule says      off  (today's share of the account's calls is spent)\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  hot until      ")));
    EXPECT_TRUE(text.contains(QStringLiteral("  extra cycles   4000 of 4000\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("  sync ready     no  (nothing brisk happens with sync off or unconsented)")));
    EXPECT_TRUE(text.contains(QStringLiteral("LAST 1 CYCLES (newest last)\n  ") +
                              instant_text(orvane::now() - 30, false) + QStringLiteral("  timer-local\n")));
}

TEST_F(DevTimerRows, TheWaitReadoutWithoutAChannelSaysItNeverStarted) {
    const QString text = press("_dev_timer_wait_channel").message;
    EXPECT_FALSE(results.last().error);
    EXPECT_TRUE(text.contains(QStringLiteral("  should be open  no  (sync is off or unconsented)")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("THE CHANNEL\n  never started this run.  It is made as the sync cadence "
                                     "is set up, so\n  this means sync has been off for the whole session.")));
}

TEST_F(DevTimerRows, WithoutATimerStoreEveryTimerRowSaysSo) {
    gui::dashboard::Dashboard bare(ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    DevTools* bare_dev = new DevTools(bare);
    for (const char* h : {"_dev_timer_phone_pomodoro", "_dev_timer_end_now", "_dev_timer_state"}) {
        SCOPED_TRACE(h);
        results.clear();
        ASSERT_TRUE(bare_dev->run_handler(h));
        ASSERT_EQ(results.shown().size(), 1u);
        EXPECT_EQ(results.last().title, QStringLiteral("Timers"));
        EXPECT_EQ(results.last().message, QStringLiteral("No timer store on this dashboard."));
        EXPECT_TRUE(results.last().error);
    }
}

// ------------------------------------------------------------ the ring test

struct DevPushRows : DevTimerRows {
    test::FakeBackend backend;
    DevPushRows() {
        backend.add_account("me@example.org", "pw");
        settings::zuveve_backend_url.set(config, backend.base_url());
    }
    void sign_in() { ASSERT_TRUE(save_session(config, "me@example.org", backend.session_for("me@example.org"))); }
    ShownResult ring() {
        results.clear();
        EXPECT_TRUE(dev->run_handler("_dev_push_test"));
        EXPECT_TRUE(dev->wait_for_workers(20000));
        for (int i = 0; i < 100 && results.shown().empty(); ++i) QTest::qWait(10);
        EXPECT_EQ(results.shown().size(), 1u);
        return results.shown().empty() ? ShownResult{} : results.last();
    }
};

TEST_F(DevPushRows, WithoutASessionNobodyIsRungAndNothingIsSent) {
    const ShownResult r = ring();
    EXPECT_EQ(r.title, QStringLiteral("Push"));
    EXPECT_EQ(r.message,
              QStringLiteral(
                  "No account session on this machine, so there is nobody to ring.\nSign in under Account first."));
    EXPECT_TRUE(r.error);
    EXPECT_EQ(backend.total(), 0u);
}

TEST_F(DevPushRows, TheRingGoesOutOnItsOwnThreadAndTheCountsComeBack) {
    sign_in();
    test::FakeBackend::Reply held =
        test::FakeBackend::json_reply(200, json{{"sent", 2}, {"failed", 1}, {"removed", 1}});
    held.hold = true;
    backend.queue("POST /v1/push/send", held);
    results.clear();
    ASSERT_TRUE(dev->run_handler("_dev_push_test"));
    // The press has returned while the backend still holds the request.
    ASSERT_TRUE(backend.wait_held("POST /v1/push/send"));
    EXPECT_TRUE(results.shown().empty());
    EXPECT_EQ(dev->live_workers(), 1);
    backend.release();
    ASSERT_TRUE(dev->wait_for_workers(20000));
    for (int i = 0; i < 100 && results.shown().empty(); ++i) QTest::qWait(10);
    ASSERT_EQ(results.shown().size(), 1u);

    const auto sent = backend.requests("POST /v1/push/send");
    ASSERT_EQ(sent.size(), 1u);
    const json body = sent[0].json_body();
    const std::string key = body.value("key", "");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^test:\\d+$")).match(QString::fromStdString(key)).hasMatch());
    EXPECT_EQ(body["title"], "Orvane");
    EXPECT_EQ(body["body"], "This is the phone ring test. It works.");
    EXPECT_EQ(body["url"], "/app/timers");
    EXPECT_EQ(sent[0].header("authorization").rfind("Bearer ", 0), 0u);
    EXPECT_GT(sent[0].header("authorization").size(), 7u);

    const ShownResult& r = results.last();
    EXPECT_FALSE(r.error);
    const QStringList lines = r.message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Backend:  ") + dev->current_backend_url());
    EXPECT_EQ(lines[1], QStringLiteral("Key:      ") + QString::fromStdString(key));
    EXPECT_EQ(lines[2], QStringLiteral("Title:    \"Orvane\""));
    EXPECT_EQ(lines[5], QStringLiteral("  accepted by a push service   2"));
    EXPECT_EQ(lines[6], QStringLiteral("  refused                      1"));
    EXPECT_EQ(lines[7], QStringLiteral("  subscriptions dropped        1"));
}

TEST_F(DevPushRows, EachOfTheBackendsAnswersIsToldApart) {
    sign_in();
    struct Case {
        const char* name;
        std::optional<test::FakeBackend::Reply> reply;
        bool error;
        QString starts;
        QString has;
    } cases[] = {
        {"no phone subscribed", test::FakeBackend::json_reply(200, json::object()), false, QStringLiteral("Backend:  "),
         QStringLiteral("\n\nZero of everything means this account has no phone subscribed")},
        {"no push routes",
         test::FakeBackend::json_reply(404, test::FakeBackend::error_body("not_found", "No such route.")), true,
         QStringLiteral("This backend has no push routes yet (or push is not configured there).\n\nBackend: "),
         QStringLiteral("\n\nThe routes are on staging. Switch the backend above and try again.")},
        {"session expired",
         test::FakeBackend::json_reply(401, test::FakeBackend::error_body("unauthorized", "Session expired.")), true,
         QStringLiteral("The call failed: "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) backend.queue("POST /v1/push/send", *c.reply);
        const ShownResult r = ring();
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.message.startsWith(c.starts)) << r.message.toStdString();
        if (!c.has.isEmpty()) {
            EXPECT_TRUE(r.message.contains(c.has)) << r.message.toStdString();
        }
    }
    // The unavailable text names the address the request went to.
    backend.queue("POST /v1/push/send", test::FakeBackend::json_reply(503, json::object()));
    EXPECT_TRUE(ring().message.contains(QStringLiteral("\nBackend: ") + QString::fromStdString(backend.base_url()) +
                                        QStringLiteral("\nSaid: ")));
}

// ------------------------------------------------------------ the texts

TEST(DevTimerTexts, InstantsDurationsAndTheClockLines) {
    EXPECT_EQ(instant_text(0, true), QStringLiteral("-"));
    EXPECT_EQ(instant_text(-5, false), QStringLiteral("-"));
    EXPECT_EQ(in_text(0.4), QStringLiteral("in 0m 00s"));
    EXPECT_EQ(in_text(-30), QStringLiteral("in 0m 00s"));
    EXPECT_EQ(in_text(125.6), QStringLiteral("in 2m 06s"));

    orvane::sync::server_clock::State none;
    EXPECT_EQ(clock_lines(none).at(2),
              QStringLiteral("  offset          none measured yet, so timers use this computer's clock"));

    struct Case {
        double offset;
        const char* line;
    } cases[] = {
        {1.5, "  offset          +1.500s  (the server is 1.500s ahead of this computer)"},
        {-0.25, "  offset          -0.250s  (the server is 0.250s behind this computer)"},
        {0.0, "  offset          +0.000s  (the server is 0.000s behind this computer)"},
    };
    for (const Case& c : cases) {
        orvane::sync::server_clock::State s;
        s.measured_yet = true;
        s.offset = c.offset;
        s.samples = 3;
        s.measured = 4;
        s.ignored = 1;
        s.last_rtt = 0.1234;
        s.last_sample = -0.5;
        const QStringList lines = clock_lines(s);
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[2], QString::fromLatin1(c.line));
        EXPECT_EQ(lines[3], QStringLiteral("  from            3 sample(s), the median of the last few"));
        EXPECT_EQ(lines[4],
                  QStringLiteral("  measured        4  (thrown away 1: too slow a round trip to mean anything)"));
        EXPECT_EQ(lines[5], QStringLiteral("  last round trip 0.123s, suggesting -0.500s"));
    }
}

TEST(DevTimerTexts, TheCadenceReasonIsTheFirstThatHolds) {
    const double now = T0;
    struct Case {
        const char* name;
        bool budget_left, hot, running;
        int interval_ms;
        const char* line;
    } cases[] = {
        {"spent, brisk and running", false, true, true, 0,
         "  rule says      off  (today's share of the account's calls is spent)"},
        {"brisk and running", true, true, true, 5000, "  rule says      5s  (a timer changed in the last 10 minutes)"},
        {"running", true, false, true, 15000, "  rule says      15s  (a timer is running, nothing new lately)"},
        {"idle", true, false, false, 0, "  rule says      off  (no timer is running)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CadenceReading r;
        r.now = now;
        r.budget_left = c.budget_left;
        r.timer_running = c.running;
        r.hot_until = c.hot ? now + 125.4 : now - 1;
        r.interval_ms = c.interval_ms;
        r.hot_interval_ms = c.interval_ms;
        const QStringList lines = cadence_text(r).split(QLatin1Char('\n'));
        EXPECT_EQ(lines[1], QString::fromLatin1(c.line));
        EXPECT_EQ(lines[2], c.interval_ms ? QStringLiteral("  timer set to   %1s").arg(c.interval_ms / 1000)
                                          : QStringLiteral("  timer set to   stopped"));
        EXPECT_EQ(lines[4],
                  c.hot ? QStringLiteral("  hot until      %1  (in 2m 05s)").arg(instant_text(now + 125.4, false))
                        : QStringLiteral("  hot window     closed"));
    }
}

TEST(DevTimerTexts, TheWaitReadoutCountsAnswersAndSaysHowLongAgoOnlyWithinTenMinutes) {
    const double now = T0;
    WaitReading r;
    r.now = now;
    r.wanted = true;
    r.ready = true;
    r.kinds = {"brain_dump", "timer"};
    gui::sync::WaitChannelState c;
    c.running = true;
    c.open = true;
    c.open_since = now - 3;
    c.since = 1234.5;
    c.stats.arms = 9;
    c.stats.answers = 7;
    c.stats.timeouts = 5;
    c.stats.records = 4;
    c.stats.last_answer_at = now - 599.6;
    c.stats.last_arm_at = now - 600;
    r.channel = c;
    orvane::sync::PushStats p;
    p.scheduled = 2;
    p.last_op = "schedule";
    p.last_result = "ok";
    p.last_at = now - 10;
    r.ring = p;
    r.booked_at = now + 300;
    const QString text = wait_text(r, orvane::sync::server_clock::State{});
    for (const QString& line : {
             QStringLiteral("  should be open  yes  (sync is on and consented)"),
             QStringLiteral("  asking for      brain_dump, timer"),
             QStringLiteral("  holding one     yes  since ") + instant_text(now - 3, false),
             QStringLiteral("  switched off    no"),
             QStringLiteral("  asking from     1234.500  (the sync cursor)"),
             QStringLiteral("  with records    2  (4 record(s))"),
             QStringLiteral("  last answer     ") + instant_text(now - 599.6, false) + QStringLiteral("  (600s ago)"),
             QStringLiteral("  last arm        ") + instant_text(now - 600, false),
             QStringLiteral("  scheduled       2"),
             QStringLiteral("  last            schedule ok  ") + instant_text(now - 10, false),
             QStringLiteral("  booked now      yes, for ") + instant_text(now + 300, false),
         })
        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(line)) << line.toStdString();
}

}  // namespace dev_timer_push_test
