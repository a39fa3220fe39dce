#include "dictation/polish_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/worker_threads.h"
#include "data/dictation_dictionary.h"
#include "fakes/event_wait.h"
#include "fakes/scripted_capture_engine.h"

namespace orvane::dictation {
namespace {

using orvane::test::ScriptedCaptureEngine;

// Runs one pass and gathers every `done` (said on the worker's thread).
std::vector<std::string> polish_once(std::shared_ptr<ScriptedCaptureEngine> engine, const std::string& text) {
    PolishWorker w(text, "cleanup", "", nullptr, engine);
    std::mutex mu;
    std::vector<std::string> done;
    QObject::connect(
        &w, &PolishWorker::done, &w,
        [&](const QString& t) {
            const std::lock_guard lock(mu);
            done.push_back(t.toStdString());
        },
        Qt::DirectConnection);
    w.start();
    EXPECT_TRUE(w.wait(10000));
    const std::lock_guard lock(mu);
    return done;
}

TEST(PolishWorker, GivesTheTextBackWhenTheEngineFailsOrSaysNothing) {
    struct Case {
        const char* name;
        std::function<void(ScriptedCaptureEngine&)> script;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"cleaned", [](auto& e) { e.answer("polish", "Call ORVNSLOT1 at noon."); }, "Call ORVNSLOT1 at noon."},
        {"the engine throws", [](auto& e) { e.fail("polish", "boom"); }, "call ORVNSLOT1 at noon"},
        {"an empty answer", [](auto& e) { e.empty("polish"); }, "call ORVNSLOT1 at noon"},
    };
    for (const Case& c : cases) {
        auto engine = std::make_shared<ScriptedCaptureEngine>();
        c.script(*engine);
        EXPECT_EQ(polish_once(engine, "call ORVNSLOT1 at noon"), std::vector<std::string>{c.out}) << c.name;
        const auto calls = engine->calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"call ORVNSLOT1 at noon", "cleanup", ""})) << c.name;
    }
    // Neither an engine nor a configuration: the text, once.
    EXPECT_EQ(polish_once(nullptr, "as said"), std::vector<std::string>{"as said"});
}

TEST(PolishWorker, TheLiveSetKeepsARunningPassUntilItsThreadEndsAndTheWayOutCountsIt) {
    auto engine = std::make_shared<ScriptedCaptureEngine>();
    engine->answer("polish", "Done.");
    engine->hold();
    ai::LiveWorkers live;
    auto* w = new PolishWorker("done", "cleanup", "", nullptr, engine);
    std::vector<std::string> done;
    QObject::connect(w, &PolishWorker::done, &live, [&](const QString& t) { done.push_back(t.toStdString()); });
    live.start(w);
    EXPECT_EQ(live.size(), 1u);
    // Held while it runs, so a quit waits for it or leaves without
    // destroying the configuration its engine reads; and named.
    EXPECT_TRUE(workers::held(w));
    EXPECT_EQ(w->objectName().toStdString(), "ai-request");
    engine->release();
    QElapsedTimer t;
    t.start();
    while (live.size() > 0 && t.elapsed() < 10000) orvane::test::run_events_once();
    EXPECT_EQ(live.size(), 0u);
    EXPECT_FALSE(workers::held(w));
    EXPECT_EQ(done, std::vector<std::string>{"Done."});
    // The pass let go of the engine when its call returned.
    EXPECT_EQ(engine.use_count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Which transcripts the AI clean-up sees: the rule dictation anywhere and
// the developer's bench share.
TEST(AiCleanup, OnlyLongerTranscriptsTheDictionaryLeftWordsIn) {
    const auto sub = [](const std::string& text, bool resolved = false) {
        Substitution s;
        s.text = text;
        s.fully_resolved = resolved;
        return s;
    };
    const std::string six = "one two three four five six";
    struct Case {
        std::string style;
        Substitution sub;
        bool wanted;
    };
    const Case cases[] = {
        {"off", sub(six), false},
        {"  ", sub(six), false},
        {"cleanup", sub("one two three four five"), false},
        {"Cleanup ", sub(six), true},
        {"cleanup", sub(six, true), false},
        {"formal", sub("two words"), true},
        {"formal", sub(six, true), true},
    };
    for (const Case& c : cases) EXPECT_EQ(wants_ai_cleanup(c.style, c.sub), c.wanted) << c.style << ": " << c.sub.text;
}

}  // namespace
}  // namespace orvane::dictation
