// The phone's ring for the shared timer: keys, bodies and fire times, and
// the sender on its "timer-push" thread against the fake backend (the
// queue cap, the counts of every outcome, stop, idling out).
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/timers.h"
#include "fakes/fake_backend.h"
#include "sync/sync_engine.h"
#include "sync/timer_push.h"

using namespace orvane;
using namespace orvane::sync;

namespace {

const char* kEmail = "me@example.org";

template <typename F>
bool eventually(F f, int ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}

json timer(const char* preset, long long length, const char* mode = "countdown") {
    return json{
        {"id", "t1"},           {"preset", preset},     {"mode", mode},     {"label", "call mum about the money"},
        {"length_sec", length}, {"started_at", 1000.0}, {"paused_at", 0.0}, {"paused_total_sec", 0.0},
        {"ended_at", 0.0},      {"outcome", ""},        {"lane", 0}};
}

struct Backend {
    test::FakeBackend server;
    std::string token;
    Backend() {
        server.add_account(kEmail, "pw");
        token = server.session_for(kEmail);
    }
    PushTransportFactory factory() {
        return [this] { return std::make_shared<WorkerTransport>(server.base_url(), token); };
    }
};

}  // namespace

TEST(TimerPush, KeysAreTrimmedIdsAndComeBack) {
    EXPECT_EQ(push_key(" 3f2a "), "timer:3f2a:end");
    EXPECT_EQ(timer_id_from_key("timer:3f2a:end"), "3f2a");
    for (const char* other : {"", "3f2a", "timer:3f2a", "3f2a:end", "alarm:3f2a:end", "timer:end", "Timer:3f2a:end"})
        EXPECT_EQ(timer_id_from_key(other), "") << other;
}

TEST(TimerPush, BodiesComeFromPresetAndLengthNeverTheLabel) {
    struct Case {
        const char* preset;
        long long length;
        const char* body;
    };
    const Case cases[] = {
        {"pomodoro", 1500, "Pomodoro is done. 25 minutes."},
        {"break", 300, "Break is done. 5 minutes."},
        {"cowork", 3000, "Co-work is done. 50 minutes."},
        {"custom", 60, "Timer is done. 1 minute."},
        {"custom", 30, "Timer is done."},
        {"custom", 3000, "Timer is done. 50 minutes."},
        {"custom", 90, "Timer is done. 2 minutes."},
        {"custom", 150, "Timer is done. 2 minutes."},
        {"custom", 210, "Timer is done. 4 minutes."},
        {" Flow ", 1200, "Flow is done. 20 minutes."},
        {"", 0, "Timer is done."},
        {"mystery", -60, "Timer is done."},
    };
    for (const Case& c : cases) {
        const std::string body = push_body(timer(c.preset, c.length));
        EXPECT_EQ(body, c.body) << c.preset << " " << c.length;
        EXPECT_EQ(body.find("mum"), std::string::npos);
    }
    // A record that is no mapping reads as empty.
    EXPECT_EQ(push_body(json::array()), "Timer is done.");
    // A timer object reads through its dictionary form.
    Timer t;
    t.preset = "pomodoro";
    t.length_sec = 1500;
    t.label = "secret plans";
    EXPECT_EQ(push_body(push_record(t)), "Pomodoro is done. 25 minutes.");
}

TEST(TimerPush, FireTimeAndWhatCanBeBooked) {
    json pomodoro = timer("pomodoro", 1500);
    pomodoro["paused_total_sec"] = 120.5;
    EXPECT_DOUBLE_EQ(fire_at(pomodoro), 2620.5);
    EXPECT_DOUBLE_EQ(fire_at(json{{"started_at", 10.0}}), 10.0);  // missing numbers read 0

    EXPECT_TRUE(schedulable(pomodoro));
    struct Case {
        const char* name;
        const char* key;
        json value;
    };
    const Case cases[] = {
        {"count-up", "mode", "countup"}, {"no length", "length_sec", 0}, {"ended", "ended_at", 5000.0},
        {"paused", "paused_at", 1500.0}, {"blank id", "id", "  "},       {"length as text", "length_sec", "1500"},
    };
    for (const Case& c : cases) {
        json r = pomodoro;
        r[c.key] = c.value;
        EXPECT_FALSE(schedulable(r)) << c.name;
    }
    EXPECT_FALSE(schedulable(json("timer")));
}

TEST(TimerPush, TheSenderBooksCancelsAndRingsOnItsOwnThread) {
    Backend b;
    std::atomic<int> named{0};
    auto inner = b.factory();
    TimerPushSender sender([&]() {
        char name[32] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        if (std::string(name) == "timer-push") ++named;
        return inner();
    });
    sender.schedule("timer:a:end", 2620.5, PUSH_TITLE, "Pomodoro is done. 25 minutes.");
    sender.schedule("timer:b:end", 4000.0, PUSH_TITLE, "Break is done. 5 minutes.");
    sender.cancel("timer:b:end");
    sender.send("timer:c:end", PUSH_TITLE, "Timer is done.");
    ASSERT_TRUE(eventually([&] { return sender.stats().sent == 1; }));
    const PushStats s = sender.stats();
    EXPECT_EQ(s.scheduled, 2);
    EXPECT_EQ(s.canceled, 1);
    EXPECT_EQ(s.dropped + s.failed + s.unavailable, 0);
    EXPECT_EQ(s.last_op, "send");
    EXPECT_EQ(s.last_result, "ok");
    EXPECT_GT(s.last_at, 0.0);
    EXPECT_EQ(named.load(), 4);
    const auto bookings = b.server.bookings(kEmail);
    ASSERT_EQ(bookings.size(), 1u);
    const json& a = bookings.at("timer:a:end");
    EXPECT_DOUBLE_EQ(a.value("fire_at", 0.0), 2620.5);
    EXPECT_EQ(a.value("title", ""), "Orvane");
    EXPECT_EQ(a.value("body", ""), "Pomodoro is done. 25 minutes.");
    EXPECT_EQ(a.value("url", ""), "/app/timers");
    ASSERT_EQ(b.server.sent_pushes(kEmail).size(), 1u);
    EXPECT_EQ(b.server.sent_pushes(kEmail)[0].value("key", ""), "timer:c:end");
}

TEST(TimerPush, EveryFailureIsCountedAndNothingIsRetried) {
    Backend b;
    {
        // A backend without the push routes: counted unavailable, nothing else.
        b.server.absent("POST /v1/push/schedule");
        TimerPushSender sender(b.factory());
        sender.schedule("timer:a:end", 10.0, PUSH_TITLE, "Timer is done.");
        ASSERT_TRUE(eventually([&] { return sender.stats().unavailable == 1; }));
        EXPECT_EQ(sender.stats().last_result, "unavailable 404");
        EXPECT_EQ(sender.stats().failed + sender.stats().dropped + sender.stats().scheduled, 0);
        EXPECT_EQ(b.server.count("POST /v1/push/schedule"), 1);
        b.server.absent("POST /v1/push/schedule", false);
    }
    struct Case {
        int status;
        const char* result;
        int PushStats::*counter;
    };
    const Case cases[] = {
        {503, "unavailable 503", &PushStats::unavailable},
        {401, "signed out", &PushStats::failed},
        {429, "rate limited", &PushStats::failed},
        {400, "SyncError", &PushStats::failed},
    };
    for (const Case& c : cases) {
        test::FakeBackend::Reply r;
        r.status = c.status;
        r.body = json{{"error", {{"code", "x"}, {"message", "no"}}}};
        b.server.queue("POST /v1/push/cancel", r);
        TimerPushSender sender(b.factory());
        sender.cancel("timer:a:end");
        ASSERT_TRUE(eventually([&] { return sender.stats().*c.counter == 1; })) << c.status;
        EXPECT_EQ(sender.stats().last_result, c.result) << c.status;
        EXPECT_EQ(sender.stats().last_op, "cancel");
        EXPECT_EQ(sender.stats().canceled, 0);
    }
    // Offline: the word alone.
    TimerPushSender offline([] {
        return std::make_shared<WorkerTransport>("http://127.0.0.1:" + std::to_string(test::FakeBackend::closed_port()),
                                                 "tok");
    });
    offline.send("timer:a:end", PUSH_TITLE, "Timer is done.");
    ASSERT_TRUE(eventually([&] { return offline.stats().unavailable == 1; }));
    EXPECT_EQ(offline.stats().last_result, "unavailable");
    // No session: dropped, no request.
    const int before = static_cast<int>(b.server.total());
    TimerPushSender no_session([] { return std::shared_ptr<WorkerTransport>(); });
    no_session.schedule("timer:a:end", 10.0, PUSH_TITLE, "Timer is done.");
    ASSERT_TRUE(eventually([&] { return no_session.stats().dropped == 1; }));
    EXPECT_EQ(no_session.stats().last_result, "no session");
    EXPECT_EQ(static_cast<int>(b.server.total()), before);
}

TEST(TimerPush, AFullQueueDropsTheNewestAndStopEndsEverything) {
    Backend b;
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> factory_calls{0};
    auto inner = b.factory();
    TimerPushSender sender([&]() {
        ++factory_calls;
        std::unique_lock<std::mutex> l(mu);
        cv.wait(l, [&] { return release; });
        return inner();
    });
    // The first is taken and stuck in its request; 32 more wait.
    sender.schedule("timer:first:end", 10.0, PUSH_TITLE, "Timer is done.");
    ASSERT_TRUE(eventually([&] { return factory_calls.load() == 1; }));
    for (int i = 0; i < 32; ++i) sender.cancel("timer:k" + std::to_string(i) + ":end");
    EXPECT_EQ(sender.stats().queued, 32u);
    EXPECT_EQ(sender.stats().dropped, 0);
    sender.send("timer:late:end", PUSH_TITLE, "Timer is done.");
    PushStats s = sender.stats();
    EXPECT_EQ(s.dropped, 1);
    EXPECT_EQ(s.last_result, "queue full");
    EXPECT_EQ(s.last_op, "send");
    EXPECT_EQ(s.queued, 32u);
    EXPECT_TRUE(s.running);

    // Stopped: nothing more is taken or counted, and what waits is not sent.
    sender.stop();
    sender.send("timer:after:end", PUSH_TITLE, "Timer is done.");
    EXPECT_EQ(sender.stats().dropped, 1);
    {
        std::lock_guard<std::mutex> l(mu);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(eventually([&] { return !sender.stats().running; }));
    s = sender.stats();
    EXPECT_EQ(s.scheduled, 1);  // the one already under way
    EXPECT_EQ(s.canceled + s.sent, 0);
    EXPECT_EQ(factory_calls.load(), 1);
    EXPECT_EQ(b.server.count("POST /v1/push/cancel"), 0);
}

TEST(TimerPush, AnIdleWorkerEndsAndTheNextOperationStartsAnother) {
    Backend b;
    // A short idle time stands in for the 30 s.
    TimerPushSender sender(b.factory(), MAX_QUEUED, 0.2);
    EXPECT_FALSE(sender.stats().running);
    sender.schedule("timer:a:end", 10.0, PUSH_TITLE, "Timer is done.");
    ASSERT_TRUE(eventually([&] { return sender.stats().scheduled == 1; }));
    ASSERT_TRUE(eventually([&] { return !sender.stats().running; }));
    sender.cancel("timer:a:end");
    ASSERT_TRUE(eventually([&] { return sender.stats().canceled == 1; }));
    EXPECT_TRUE(b.server.bookings(kEmail).empty());
}
