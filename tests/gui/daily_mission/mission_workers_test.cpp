// The day form's workers on a scripted engine: one signal then finished,
// the empty answers, the retries for an engine that refuses arguments, a
// form thrown away mid-call, and the bounded wait at quit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "fakes/scripted_engine.h"
#include "gui/day/daily_mission/mission_workers.h"

namespace orvane::gui::daily_mission {
namespace {

using test::ScriptedEngine;

// Runs the event loop (deferred deletes included) until pred holds.
template <class F>
bool workers_eventually(F pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// Records what a worker said, in order.
struct Heard {
    std::vector<std::string> events;
    json value;
    QString message;
};

template <class W, class Ok>
void listen(W* w, Heard& h, Ok ok) {
    QObject::connect(w, ok, w, [&h](const json& v) {
        h.events.push_back("answer");
        h.value = v;
    });
    QObject::connect(w, &W::failed, w, [&h](const QString& m) {
        h.events.push_back("failed");
        h.message = m;
    });
    QObject::connect(w, &QThread::finished, w, [&h] { h.events.push_back("finished"); });
}

void run_to_end(QThread* w) {
    const QPointer<QThread> guard(w);
    keep_worker_alive(w);
    w->start();
    EXPECT_TRUE(workers_eventually([&] { return guard.isNull(); }));  // left the live set and freed
}

TEST(MissionWorkers, EachSaysOneThingThenFinishes) {
    auto engine = std::make_shared<ScriptedEngine>();
    engine->answer("parse", json{{"main_goal", "Ship"}});
    engine->empty("split");
    engine->empty("downscale");
    engine->fail("parse", "model down");

    struct Case {
        const char* name;
        std::function<QThread*(Heard&)> make;
        std::vector<std::string> events;
        json value;
    };
    const std::vector<Case> cases = {
        {"parse answers",
         [&](Heard& h) {
             auto* w = new ParseWorker(engine, "ship it", json::object(), nullptr);
             listen(w, h, &ParseWorker::parsed);
             return w;
         },
         {"answer", "finished"}, json{{"main_goal", "Ship"}}},
        {"split answers nothing: an empty list",
         [&](Heard& h) {
             auto* w = new SplitWorker(engine, "Ship", 3, "", {"a", "  ", "b"});
             listen(w, h, &SplitWorker::done);
             return w;
         },
         {"answer", "finished"}, json::array()},
        {"downscale answers nothing: an empty mapping",
         [&](Heard& h) {
             auto* w = new DownscaleWorker(engine, "Ship", 2, json::array({{{"title", "a"}}}));
             listen(w, h, &DownscaleWorker::done);
             return w;
         },
         {"answer", "finished"}, json::object()},
        {"parse fails",
         [&](Heard& h) {
             auto* w = new ParseWorker(engine, "ship it", json::object(), 4);
             listen(w, h, &ParseWorker::parsed);
             return w;
         },
         {"failed", "finished"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard h;
        run_to_end(c.make(h));
        EXPECT_EQ(h.events, c.events);
        if (!c.value.is_null()) {
            EXPECT_EQ(h.value, c.value);
        }
    }
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].energy, json(0));  // null counts as 0
    EXPECT_EQ(calls[1].existing, (std::vector<std::string>{"a", "b"}));  // blank titles dropped
    EXPECT_EQ(calls[1].context, std::string());
    EXPECT_EQ(calls[2].tasks, json::array({{{"title", "a"}}}));
    EXPECT_EQ(live_workers(), 0);
}

TEST(MissionWorkers, AnEngineThatRefusesArgumentsIsAskedWithFewer) {
    auto engine = std::make_shared<ScriptedEngine>();
    engine->refuse("parse");
    engine->answer("parse", json{{"main_goal", "Ship"}});
    engine->refuse("split");
    engine->refuse("split");
    engine->answer("split", json::array({{{"title", "Step"}}}));
    Heard parse, split;
    auto* p = new ParseWorker(engine, "ship", json::object(), 5);
    listen(p, parse, &ParseWorker::parsed);
    run_to_end(p);
    auto* s = new SplitWorker(engine, "Ship", 5, "my words", {"a"});
    listen(s, split, &SplitWorker::done);
    run_to_end(s);
    EXPECT_EQ(parse.value, (json{{"main_goal", "Ship"}}));
    EXPECT_EQ(split.value, json::array({{{"title", "Step"}}}));
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].energy, json(5));
    EXPECT_FALSE(calls[1].energy);
    EXPECT_TRUE(calls[2].context && calls[2].existing);
    EXPECT_TRUE(calls[3].context && !calls[3].existing);
    EXPECT_TRUE(!calls[4].context && !calls[4].existing);

    // Every form refused: an empty list.
    for (int i = 0; i < 3; ++i) engine->refuse("split");
    Heard none;
    auto* s2 = new SplitWorker(engine, "Ship", 5, "", {});
    listen(s2, none, &SplitWorker::done);
    run_to_end(s2);
    EXPECT_EQ(none.events, (std::vector<std::string>{"answer", "finished"}));
    EXPECT_EQ(none.value, json::array());
}

TEST(MissionWorkers, AFormThrownAwayMidCallLeavesTheWorkerRunningAndDropsItsAnswer) {
    auto engine = std::make_shared<ScriptedEngine>();
    engine->hold();
    engine->answer("parse", json{{"main_goal", "Late"}});
    auto form = std::make_unique<QObject>();
    int answers = 0;
    auto* w = new ParseWorker(engine, "ship", json::object(), 0);
    QObject::connect(w, &ParseWorker::parsed, form.get(), [&answers](const json&) { ++answers; });
    const QPointer<QThread> guard(w);
    keep_worker_alive(w);
    w->start();
    ASSERT_TRUE(engine->wait_for_calls(1));
    form.reset();  // the form goes while the call is held
    QCoreApplication::processEvents();
    EXPECT_TRUE(is_live(w));
    EXPECT_TRUE(w->isRunning());
    engine->release();
    EXPECT_TRUE(workers_eventually([&] { return guard.isNull(); }));
    EXPECT_EQ(live_workers(), 0);
    EXPECT_EQ(answers, 0);
}

TEST(MissionWorkers, TheQuitWaitIsBoundedAndNeverEndsARunningWorker) {
    auto engine = std::make_shared<ScriptedEngine>();
    engine->hold();
    auto* w = new SplitWorker(engine, "Ship", 0, "", {});
    const QPointer<QThread> guard(w);
    keep_worker_alive(w);
    w->start();
    ASSERT_TRUE(engine->wait_for_calls(1));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wait_for_live_workers(200), 1);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(w->isRunning());
    // Let it go: the same wait now sees it end.
    engine->release();
    EXPECT_EQ(wait_for_live_workers(5000), 0);
    EXPECT_TRUE(workers_eventually([&] { return guard.isNull(); }));
}

}  // namespace
}  // namespace orvane::gui::daily_mission
