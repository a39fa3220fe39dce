// The companion's chat workers on the scripted engine: the order of their
// signals per script, one turn at a time, and an owner that goes away
// mid-turn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <functional>

#include "fakes/scripted_engine.h"
#include "gui/companion_chat/companion/chat_workers.h"
#include "gui/day/daily_mission/mission_workers.h"

namespace orvane::gui::companion {
namespace {

using test::ScriptedEngine;

// Every signal a worker delivered to the GUI thread, in order.
struct Recorder : QObject {
    QStringList got;
    bool done = false;

    void watch(ChatWorker* w) {
        connect(w, &ChatWorker::partial_text, this, [this](const QString& t) { got << "partial:" + t; });
        connect(w, &ChatWorker::result_ready, this, [this](const json& r) {
            got << "result:" + QString::fromStdString(r.value("reply", std::string("<none>"))) + "|" +
                       QString::fromStdString(r.value("changes", json()).dump());
        });
        connect(w, &ChatWorker::error_occurred, this, [this](const QString& e) { got << "error:" + e; });
        on_finished(w);
    }
    void watch(AssistantWorker* w) {
        connect(w, &AssistantWorker::result_ready, this,
                [this](const json& r) { got << "result:" + QString::fromStdString(r.dump()); });
        connect(w, &AssistantWorker::error_occurred, this, [this](const QString& e) { got << "error:" + e; });
        on_finished(w);
    }
    void watch(AnalyzeWorker* w) {
        connect(w, &AnalyzeWorker::should_checkin, this, [this](const QString& m, const json& c) {
            got << "checkin:" + m + "|" + QString::fromStdString(c.dump());
        });
        on_finished(w);
    }
    void on_finished(QThread* w) {
        connect(w, &QThread::finished, this, [this] {
            got << "finished";
            done = true;
        });
    }
};

ChatTurn turn_on(std::shared_ptr<ScriptedEngine> engine) {
    ChatTurn t;
    t.engine = std::move(engine);
    t.history = json::array({json{{"role", "user"}, {"content", "hi"}}});
    t.config = json{{"settings", {{"theme", "dark"}}}};
    t.situation = "Now: writing.";
    return t;
}

struct Case {
    const char* name;
    std::function<void(ScriptedEngine&)> script;
    std::function<QThread*(std::shared_ptr<ScriptedEngine>, Recorder&)> make;
    QStringList expected;
};

QThread* chat_worker(std::shared_ptr<ScriptedEngine> e, Recorder& r) {
    auto* w = new ChatWorker(turn_on(std::move(e)));
    r.watch(w);
    return w;
}
QThread* tab_worker(std::shared_ptr<ScriptedEngine> e, Recorder& r) {
    auto* w = new AssistantWorker(turn_on(std::move(e)));
    r.watch(w);
    return w;
}
QThread* checkin_worker(std::shared_ptr<ScriptedEngine> e, Recorder& r) {
    auto* w = new AnalyzeWorker(std::move(e), json{{"app", "Figma"}, {"tasks_total", 3}});
    r.watch(w);
    return w;
}

TEST(ChatWorkers, SignalOrderPerScript) {
    const std::vector<Case> cases = {
        {"the reply member arrives late: no partial until it does",
         [](ScriptedEngine& e) {
             e.stream({"{\"chan", "ges\": [], ", "\"re", "ply\"", ": \"", "Hi", " there\"}"});
         },
         chat_worker,
         {"partial:Hi", "partial:Hi there", "result:Hi there|[]", "finished"}},
        {"an escaped quote shows; text after the closing quote never does",
         [](ScriptedEngine& e) {
             e.stream({"{\"reply\": \"She said \\\"", "go\\\" now\", \"changes\": [\"{\\\"action\\\": \\\"add_task\\\"",
                       ", \\\"title\\\": \\\"x\\\"}\"]}"},
                      json{{"reply", "She said \"go\" now"}, {"changes", json::array({json{{"action", "add_task"}}})}});
         },
         chat_worker,
         {"partial:She said \"", "partial:She said \"go\" now",
          "result:She said \"go\" now|[{\"action\":\"add_task\"}]", "finished"}},
        {"a turn without partials still delivers its reply (local model)",
         [](ScriptedEngine& e) { e.answer("chat", json{{"reply", "Local hello"}}); },
         chat_worker,
         {"result:Local hello|[]", "finished"}},
        {"an answer without a reply member: no partial, the result all the same",
         [](ScriptedEngine& e) { e.stream({"{\"changes\": ", "[]}"}); },
         chat_worker,
         {"result:|[]", "finished"}},
        {"a failed turn: the message, then finished",
         [](ScriptedEngine& e) { e.fail("chat", "No API key configured. Add your key in Settings."); },
         chat_worker,
         {"error:No API key configured. Add your key in Settings.", "finished"}},
        {"Companion tab: no reply and no changes give an empty summary and list",
         [](ScriptedEngine& e) { e.answer("chat", json::object()); },
         tab_worker,
         {"result:{\"summary\":\"\",\"changes\":[]}", "finished"}},
        {"Companion tab: reply and changes reshaped",
         [](ScriptedEngine& e) {
             e.answer("chat", json{{"reply", "Done."}, {"changes", json::array({json{{"action", "pause"}}})}});
         },
         tab_worker,
         {"result:{\"summary\":\"Done.\",\"changes\":[{\"action\":\"pause\"}]}", "finished"}},
        {"Companion tab: a failure",
         [](ScriptedEngine& e) { e.fail("chat", "history must end with a user message"); },
         tab_worker,
         {"error:history must end with a user message", "finished"}},
        {"check-in with an empty message emits nothing",
         [](ScriptedEngine& e) { e.answer("analyze", json{{"check_in", true}, {"message", ""}}); },
         checkin_worker,
         {"finished"}},
        {"check-in with a message and no changes gives an empty list",
         [](ScriptedEngine& e) { e.answer("analyze", json{{"check_in", true}, {"message", "Still on Figma?"}}); },
         checkin_worker,
         {"checkin:Still on Figma?|[]", "finished"}},
        {"check-in that says no",
         [](ScriptedEngine& e) { e.answer("analyze", json{{"check_in", false}, {"message", "Hm"}}); },
         checkin_worker,
         {"finished"}},
        {"check-in whose call failed reports nothing",
         [](ScriptedEngine& e) { e.fail("analyze", "offline"); },
         checkin_worker,
         {"finished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = std::make_shared<ScriptedEngine>();
        c.script(*engine);
        Recorder rec;
        QThread* w = c.make(engine, rec);
        start_worker(w);
        QTRY_VERIFY_WITH_TIMEOUT(rec.done, 5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(rec.got, c.expected);
    }
    QTRY_COMPARE(daily_mission::live_workers(), 0);
}

TEST(ChatWorkers, TheRequestReachesTheEngineAsBuilt) {
    auto engine = std::make_shared<ScriptedEngine>();
    Recorder rec;
    start_worker(chat_worker(engine, rec));
    QTRY_VERIFY(rec.done);
    Recorder tab;
    start_worker(tab_worker(engine, tab));
    QTRY_VERIFY(tab.done);
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The chat window's turn streams and carries the situation; the tab's
    // does neither.  Both carry the configuration copy they were given.
    EXPECT_TRUE(calls[0].streamed);
    EXPECT_EQ(calls[0].situation, "Now: writing.");
    EXPECT_FALSE(calls[1].streamed);
    EXPECT_EQ(calls[1].situation, "");
    for (const auto& c : calls) {
        EXPECT_EQ(c.config, json({{"settings", {{"theme", "dark"}}}}));
        EXPECT_EQ(c.history.back()["content"], "hi");
    }
}

TEST(ChatWorkers, AnOwnerThatClosesMidTurnIsNeverTouched) {
    auto engine = std::make_shared<ScriptedEngine>();
    engine->hold();
    engine->stream({"{\"reply\": \"late", " reply\"}"});
    auto* owner = new Recorder;
    QPointer<ChatWorker> worker = new ChatWorker(turn_on(engine));
    owner->watch(worker.data());
    bool late = false;
    QObject::connect(worker.data(), &ChatWorker::result_ready, owner, [&late] { late = true; });
    start_worker(worker);
    ASSERT_TRUE(engine->wait_for_calls(1));
    EXPECT_TRUE(worker->isRunning());
    delete owner;  // the owner goes while the worker waits in the engine
    engine->release();
    QTRY_VERIFY(!worker);  // the live set freed it after its finished
    QTest::qWait(20);
    EXPECT_FALSE(late);
    EXPECT_EQ(daily_mission::live_workers(), 0);
}

}  // namespace
}  // namespace orvane::gui::companion
