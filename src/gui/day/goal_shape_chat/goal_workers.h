// The goal surfaces' model calls off the GUI thread.  Each worker is a
// QThread without a parent holding the engine by shared ownership and its
// own copies of what it sends; the caller hands it to the day form's live
// set (daily_mission::keep_worker_alive) right before start(), so a dialog
// or page closed meanwhile never ends or frees a running thread, and the
// program's quit waits for it within a bound.  `done` arrives queued on the
// GUI thread; a receiver that is gone simply gets nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/goal_engine.h"
#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane::gui::goal_shape {

// A coaching turn: the reply, "" on an error.
class CoachWorker : public QThread {
    Q_OBJECT
public:
    CoachWorker(std::shared_ptr<ai::GoalEngine> engine, std::vector<json> conversation, json profile, json mission,
                std::vector<std::string> memories, std::string situation);
signals:
    void done(const QString& reply);

protected:
    void run() override;

private:
    std::shared_ptr<ai::GoalEngine> engine_;
    std::vector<json> conversation_;
    json profile_, mission_;
    std::vector<std::string> memories_;
    std::string situation_;
};

// A plan from the conversation: the record, an empty one on an error.
class PlanWorker : public QThread {
    Q_OBJECT
public:
    PlanWorker(std::shared_ptr<ai::GoalEngine> engine, std::vector<json> conversation);
signals:
    void done(const orvane::json& plan);

protected:
    void run() override;

private:
    std::shared_ptr<ai::GoalEngine> engine_;
    std::vector<json> conversation_;
};

// Any other blocking call whose answer is a JSON value (null on an error).
class CallWorker : public QThread {
    Q_OBJECT
public:
    explicit CallWorker(std::function<json()> call);
signals:
    void done(const orvane::json& answer);

protected:
    void run() override;

private:
    std::function<json()> call_;
};

}  // namespace orvane::gui::goal_shape
