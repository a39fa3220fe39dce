// The companion's chat workers: one thread per turn, so the GUI thread
// never waits on a model.
//
// A worker decides nothing: the engine builds the prompt and reads the
// answer, the owner builds the request and shows the result.  Each worker
// is a parentless QThread given its own copies of everything it reads (the
// configuration too, copied on the GUI thread when the turn starts), so no
// worker or engine call reads a live tree.  start_worker() hands it to the
// live set, which owns it until its thread has finished: an owner that
// closes mid-turn never ends or frees a running worker, it only holds a
// QPointer, and signals to a receiver that is gone are not delivered.  A
// worker is never terminated.
//
// Signal order per turn: zero or more partial_text (ChatWorker only), then
// exactly one of result_ready and error_occurred (chat workers) or at most
// one should_checkin (AnalyzeWorker), then the thread's finished.
#pragma once

#include <QString>
#include <QThread>
#include <memory>
#include <string>

#include "ai/chat_engine.h"
#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::companion {

// One chat turn request, built on the GUI thread for this turn.
struct ChatTurn {
    std::shared_ptr<ai::ChatEngine> engine;
    json history = json::array();  // [{role, content}], ending with the person's message
    json context = json::object(); // the activity context
    json config;                   // a deep copy of the configuration
    json profile;                  // null when absent
    json memory;
    json today_mission;
    json today_stats;
    json recent_activity;
    std::string situation;  // ChatWorker only
    ai::ChangeConfirmation confirmation = ai::ChangeConfirmation::Offer;
    // What the screenshot review decided for this turn (none: no review ran).
    std::optional<ai::ReviewedScreenshot> reviewed_screenshot;

    // The configuration copy, taken now (under the manager's lock).
    static json config_copy(const ConfigManager* config);
};

// One streamed chat turn (the floating window, the nudge card's chat).
class ChatWorker : public QThread {
    Q_OBJECT
public:
    explicit ChatWorker(ChatTurn turn);

signals:
    // The whole reply as far as it has arrived.
    void partial_text(const QString& text);
    // The engine's result {reply, changes, …}, unchanged.
    void result_ready(const orvane::json& result);
    void error_occurred(const QString& message);

protected:
    void run() override;

private:
    ChatTurn turn_;
};

// One Companion-tab turn, not streamed: result_ready carries
// {summary, changes} (empty text and list when the answer has none).
class AssistantWorker : public QThread {
    Q_OBJECT
public:
    explicit AssistantWorker(ChatTurn turn);

signals:
    void result_ready(const orvane::json& result);
    void error_occurred(const QString& message);

protected:
    void run() override;

private:
    ChatTurn turn_;
};

// One proactive check-in decision.  Emits should_checkin at most once, and
// nothing at all for "no", an empty message or a failure.
class AnalyzeWorker : public QThread {
    Q_OBJECT
public:
    AnalyzeWorker(std::shared_ptr<ai::ChatEngine> engine, json context);

signals:
    void should_checkin(const QString& message, const orvane::json& changes);

protected:
    void run() override;

private:
    std::shared_ptr<ai::ChatEngine> engine_;
    json context_;
};

// Hands the worker to the live set and starts it (GUI thread).  The live
// set frees it after its finished; the caller keeps only a QPointer.
void start_worker(QThread* worker);

}  // namespace orvane::gui::companion
