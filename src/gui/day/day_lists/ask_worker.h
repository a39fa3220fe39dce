// One AI request for today's list off the GUI thread: a parentless QThread
// given everything it reads (the engine by shared ownership, the inputs by
// value) as one job, and a name for its thread.  Its answer arrives queued
// on the GUI thread; any failure answers an empty list.  The program's
// thread registry (core/worker_threads.h) owns it until its thread has
// finished, and the way out waits for it within a bound.
#pragma once

#include <QThread>
#include <functional>

#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane::gui::day_lists {

class AskWorker : public QThread {
    Q_OBJECT
public:
    explicit AskWorker(std::function<json()> job);

signals:
    // Always a list.
    void answered(const orvane::json& answer);

protected:
    void run() override;

private:
    std::function<json()> job_;
};

inline constexpr char kSuggestTasksThread[] = "suggest-tasks";
inline constexpr char kSplitTaskThread[] = "split-task";

// Starts the job on a held worker named `thread_name`; `on_answer` runs on
// the GUI thread while `context` lives.
void ask_off_thread(QObject* context, const char* thread_name, std::function<json()> job,
                    std::function<void(const json&)> on_answer);

}  // namespace orvane::gui::day_lists
