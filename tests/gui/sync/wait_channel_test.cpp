// The held wait's channel on its own: one pass of its loop on a manual
// clock with a scripted transport (answers, timeouts, the back-off, the
// switch-offs, the cursor), and its thread stopped or destroyed while a
// request is still blocked.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "core/clock.h"
#include "gui/preferences/sync/wait_channel.h"
#include "sync/sync_engine.h"
#include "sync_fixture.h"

using namespace orvane;
namespace gs = orvane::gui::sync;
namespace osync = orvane::sync;

namespace {

// Answers queued outcomes in turn and records what each request asked.
struct Scripted {
    struct Call {
        double since;
        std::vector<std::string> kinds;
        double timeout;
    };
    std::mutex mu;
    std::deque<std::function<json()>> outcomes;
    std::vector<Call> calls;

    void answer(json a) {
        std::lock_guard<std::mutex> l(mu);
        outcomes.push_back([a] { return a; });
    }
    template <class E>
    void fail(E e) {
        std::lock_guard<std::mutex> l(mu);
        outcomes.push_back([e]() -> json { throw e; });
    }
    std::size_t count() {
        std::lock_guard<std::mutex> l(mu);
        return calls.size();
    }
    Call last() {
        std::lock_guard<std::mutex> l(mu);
        return calls.back();
    }
    gs::WaitTransportFactory factory() {
        return [this]() -> gs::WaitCall {
            return [this](double since, const std::vector<std::string>& kinds, double timeout,
                          const std::shared_ptr<osync::AbortHandle>&) -> json {
                std::function<json()> next;
                {
                    std::lock_guard<std::mutex> l(mu);
                    calls.push_back({since, kinds, timeout});
                    if (outcomes.empty()) throw std::runtime_error("nothing scripted");
                    next = outcomes.front();
                    outcomes.pop_front();
                }
                return next();
            };
        };
    }
};

json records_answer(int n, double cursor) {
    json records = json::array();
    for (int i = 0; i < n; ++i) records.push_back(json{{"kind", "note"}, {"id", "n" + std::to_string(i)}});
    return json{{"ok", true}, {"records", records}, {"more", false}, {"cursor", cursor}, {"now", 1.0}};
}
json timeout_answer(double cursor) {
    return json{{"ok", true}, {"records", json::array()}, {"more", false}, {"cursor", cursor}, {"waited", true}};
}

struct ChannelFixture {
    Scripted script;
    std::atomic<double> t{1'800'000'000.0};
    std::vector<std::string> kinds{"timer", "note", "", "brain_dump"};
    double persisted = 0.0;
    std::atomic<bool> transport{true};
    int emitted = 0;
    json last_emitted;
    std::unique_ptr<gs::WaitChannel> ch;

    ChannelFixture() {
        auto factory = script.factory();
        ch = std::make_unique<gs::WaitChannel>(
            [this, factory]() -> gs::WaitCall { return transport ? factory() : gs::WaitCall{}; },
            [this] { return kinds; }, [this] { return persisted; }, nullptr, [this] { return t.load(); });
        QObject::connect(
            ch.get(), &gs::WaitChannel::answered, ch.get(),
            [this](const json& a) {
                ++emitted;
                last_emitted = a;
            },
            Qt::DirectConnection);
        ch->set_wanted(true);
    }
    void advance(double s) { t.store(t.load() + s); }
};

}  // namespace

TEST(WaitChannel, AnswersEmitRecordsAndReArmFromTheNewCursor) {
    ChannelFixture f;
    // A timeout: the backend hands back the asker's own cursor.
    f.script.answer(timeout_answer(0.0));
    EXPECT_DOUBLE_EQ(f.ch->step(), 0.5);
    EXPECT_EQ(f.emitted, 0);
    auto s = f.ch->state();
    EXPECT_EQ(s.stats.arms, 1);
    EXPECT_EQ(s.stats.answers, 1);
    EXPECT_EQ(s.stats.timeouts, 1);
    EXPECT_EQ(s.stats.records, 0);
    EXPECT_FALSE(s.open);
    // The kinds asked for: not empty, sorted; the hold is 25 s.
    EXPECT_EQ(f.script.last().kinds, (std::vector<std::string>{"brain_dump", "note", "timer"}));
    EXPECT_DOUBLE_EQ(f.script.last().timeout, 25.0);

    // Records with a newer cursor: one emit, re-armed after half a second
    // from that cursor.
    f.script.answer(records_answer(2, 40.0));
    EXPECT_DOUBLE_EQ(f.ch->step(), 0.5);
    EXPECT_EQ(f.emitted, 1);
    EXPECT_EQ(f.last_emitted["records"].size(), 2u);
    EXPECT_DOUBLE_EQ(f.ch->state().since, 40.0);

    // Records with the same cursor: emitted, re-armed after a second.
    f.script.answer(records_answer(1, 40.0));
    EXPECT_DOUBLE_EQ(f.ch->step(), 1.0);
    EXPECT_DOUBLE_EQ(f.script.last().since, 40.0);
    EXPECT_EQ(f.emitted, 2);
    // A cursor that is not a number moves nothing.
    f.script.answer(json{{"records", json::array({json{{"kind", "note"}}})}, {"cursor", "soon"}});
    EXPECT_DOUBLE_EQ(f.ch->step(), 1.0);
    s = f.ch->state();
    EXPECT_EQ(s.stats.answers, 4);
    EXPECT_EQ(s.stats.records, 4);
    EXPECT_DOUBLE_EQ(s.since, 40.0);

    // Nobody listening any more: not handed over, looked at again in a second.
    QObject::disconnect(f.ch.get(), &gs::WaitChannel::answered, nullptr, nullptr);
    f.script.answer(records_answer(1, 50.0));
    EXPECT_DOUBLE_EQ(f.ch->step(), 1.0);
    EXPECT_EQ(f.emitted, 3);
}

TEST(WaitChannel, FailuresBackOffDoublingAndAGoodAnswerResets) {
    ChannelFixture f;
    struct Case {
        std::function<void()> script;
        double wait;
    };
    const auto unavailable = [&] { f.script.fail(osync::SyncUnavailable("http 503", 503)); };
    const Case cases[] = {
        {unavailable, 5},
        {unavailable, 10},
        {unavailable, 20},
        {[&] { f.script.answer(timeout_answer(0)); }, 0.5},
        {unavailable, 5},
        // A 429's asked wait counts, capped at 60 s.
        {[&] { f.script.fail(osync::SyncRateLimited(120)); }, 60},
        {[&] { f.script.fail(std::runtime_error("garbled")); }, 20},
        {[&] { f.script.answer(timeout_answer(0)); }, 0.5},
        {[&] { f.script.fail(osync::SyncRateLimited(30)); }, 30},
    };
    int n = 0;
    for (const Case& c : cases) {
        c.script();
        EXPECT_DOUBLE_EQ(f.ch->step(), c.wait) << n;
        if (c.wait > 1) {
            // Backing off: no request, the time left (at most 60 s).
            const std::size_t calls = f.script.count();
            f.advance(c.wait - 2);
            EXPECT_DOUBLE_EQ(f.ch->step(), 2.0) << n;
            EXPECT_EQ(f.script.count(), calls) << n;
            f.advance(2);
        }
        ++n;
    }
    const auto s = f.ch->state();
    EXPECT_EQ(s.stats.unavailable, 4);
    EXPECT_EQ(s.stats.rate_limited, 2);
    EXPECT_EQ(s.stats.errors, 1);
    EXPECT_EQ(f.emitted, 0);
}

TEST(WaitChannel, A404SwitchesOffForTheRunAndA401UntilTheAuthBlockIsLifted) {
    {
        test::sync_driver::DriverFixture d;
        ChannelFixture f;
        f.transport = false;  // it looks again every 2 s, wanted and not backing off
        f.ch->start();
        d.driver->seams().wait_channel_carrying = [&] { return f.ch->active(); };
        QTRY_VERIFY_WITH_TIMEOUT(f.ch->isRunning(), 10000);
        // Carrying: inside the hot window the brisk polling stays off.
        d.driver->open_sync_hot_window();
        EXPECT_EQ(d.driver->_sync_hot_interval_ms, 0);
        f.ch->stop();
        f.ch = std::make_unique<gs::WaitChannel>(
            f.script.factory(), [] { return std::vector<std::string>{"note"}; }, [] { return 0.0; }, nullptr,
            [&] { return f.t.load(); });
        f.ch->set_wanted(true);
        f.script.fail(osync::SyncUnavailable("http 404", 404));
        EXPECT_DOUBLE_EQ(f.ch->step(), 0.0);
        EXPECT_EQ(f.ch->disabled_reason(), gs::WAIT_OFF_NO_ROUTE);
        f.ch->start();
        QTRY_VERIFY_WITH_TIMEOUT(f.ch->isRunning(), 10000);
        EXPECT_FALSE(f.ch->active());
        // Neither wanting it again nor lifting a sign-out brings it back.
        f.ch->set_wanted(true);
        f.ch->clear_auth_block();
        EXPECT_FALSE(f.ch->active());
        EXPECT_EQ(d.driver->apply_sync_cadence(), gs::SYNC_HOT_INTERVAL_MS);
        f.ch->stop();
        EXPECT_EQ(f.script.count(), 1u);
    }
    ChannelFixture f;
    f.script.fail(osync::SyncAuthExpired("http 401"));
    EXPECT_DOUBLE_EQ(f.ch->step(), 0.0);
    EXPECT_EQ(f.ch->disabled_reason(), gs::WAIT_OFF_SIGNED_OUT);
    EXPECT_FALSE(f.ch->wanted());
    f.ch->set_wanted(true);
    EXPECT_DOUBLE_EQ(f.ch->step(), 0.25);  // still off: no request
    EXPECT_EQ(f.script.count(), 1u);
    // A good cycle lifts it; the next cadence pass wants it again.
    f.ch->clear_auth_block();
    EXPECT_TRUE(f.ch->disabled_reason().empty());
    f.script.answer(timeout_answer(0));
    EXPECT_DOUBLE_EQ(f.ch->step(), 0.5);
    EXPECT_EQ(f.script.count(), 2u);
    // Closed: idle, no request.
    f.ch->set_wanted(false);
    EXPECT_DOUBLE_EQ(f.ch->step(), 0.25);
    EXPECT_EQ(f.script.count(), 2u);
}

TEST(WaitChannel, ThePersistedCursorLeadsAndOlderNotesChangeNothing) {
    ChannelFixture f;
    f.script.answer(records_answer(1, 100.0));
    f.ch->step();
    // A cycle moved the persisted cursor past what the channel saw.
    f.persisted = 250.0;
    f.script.answer(timeout_answer(250.0));
    f.ch->step();
    EXPECT_DOUBLE_EQ(f.script.last().since, 250.0);
    for (const json& older : {json(120.0), json("300"), json(), json(-1)}) f.ch->note_cursor(older);
    EXPECT_DOUBLE_EQ(f.ch->state().since, 250.0);
    f.ch->note_cursor(json(260.5));
    f.persisted = 0.0;  // an unreadable cursor reads 0 and moves nothing back
    f.script.answer(timeout_answer(260.5));
    f.ch->step();
    EXPECT_DOUBLE_EQ(f.script.last().since, 260.5);
}

TEST(WaitChannel, NoTransportOrNoKindsLooksAgainInTwoSeconds) {
    ChannelFixture f;
    f.transport = false;
    EXPECT_DOUBLE_EQ(f.ch->step(), 2.0);
    f.transport = true;
    f.kinds = {"", ""};
    EXPECT_DOUBLE_EQ(f.ch->step(), 2.0);
    EXPECT_EQ(f.script.count(), 0u);
    EXPECT_EQ(f.ch->state().stats.arms, 0);
}

TEST(WaitChannel, ARequestThatNeverAnswersIsAbandonedAfterItsDeadline) {
    ChannelFixture f;
    auto latch = std::make_shared<std::promise<void>>();
    auto gate = latch->get_future().share();
    f.script.outcomes.push_back([gate]() -> json {
        gate.wait();
        return timeout_answer(0);
    });
    auto pass = std::async(std::launch::async, [&] { return f.ch->step(); });
    QTRY_COMPARE_WITH_TIMEOUT(f.script.count(), 1u, 10000);
    EXPECT_TRUE(f.ch->is_open());
    f.advance(36);
    EXPECT_EQ(pass.wait_for(std::chrono::milliseconds(600)), std::future_status::timeout);
    f.advance(2);
    ASSERT_EQ(pass.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_DOUBLE_EQ(pass.get(), 5.0);
    EXPECT_EQ(f.ch->state().stats.unavailable, 1);
    EXPECT_FALSE(f.ch->is_open());
    latch->set_value();
}

TEST(WaitChannel, StopDuringAHeldRequestIsPromptAndTheChannelCanGoWhileItBlocks) {
    // The request ignores its abort handle: the channel walks away from it.
    struct Blocked {
        std::mutex mu;
        std::condition_variable cv;
        bool entered = false, release = false, finished = false;
    };
    auto blocked = std::make_shared<Blocked>();
    gs::WaitTransportFactory factory = [blocked]() -> gs::WaitCall {
        return [blocked](double, const std::vector<std::string>&, double,
                         const std::shared_ptr<osync::AbortHandle>&) -> json {
            std::unique_lock<std::mutex> l(blocked->mu);
            blocked->entered = true;
            blocked->cv.notify_all();
            blocked->cv.wait(l, [&] { return blocked->release; });
            blocked->finished = true;
            blocked->cv.notify_all();
            return records_answer(3, 9.0);
        };
    };
    auto* ch = new gs::WaitChannel(
        factory, [] { return std::vector<std::string>{"note"}; }, [] { return 0.0; }, nullptr,
        [] { return orvane::now(); });
    int emitted = 0;
    QObject::connect(
        ch, &gs::WaitChannel::answered, ch, [&](const json&) { ++emitted; }, Qt::DirectConnection);
    ch->set_wanted(true);
    ch->start();
    {
        std::unique_lock<std::mutex> l(blocked->mu);
        ASSERT_TRUE(blocked->cv.wait_for(l, std::chrono::seconds(10), [&] { return blocked->entered; }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(ch->is_open(), 10000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ch->stop(8000));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(ch->isRunning());
    EXPECT_FALSE(ch->active());
    delete ch;
    // The request ends after its channel is gone and writes only its own box.
    {
        std::unique_lock<std::mutex> l(blocked->mu);
        blocked->release = true;
        blocked->cv.notify_all();
        ASSERT_TRUE(blocked->cv.wait_for(l, std::chrono::seconds(10), [&] { return blocked->finished; }));
    }
    QTest::qWait(100);
    EXPECT_EQ(emitted, 0);
}
