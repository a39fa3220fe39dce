// What the areas above read of the task log without holding the store: the
// day summaries index its entries by day.  TaskLog (data/task_log.h) is the
// reader; the base class knows nothing (no entries).
#pragma once

#include <functional>
#include <vector>

#include "core/json.h"

namespace orvane {

class TaskLogReader {
public:
    virtual ~TaskLogReader() = default;
    // A copy of every entry in the order first written, each with at least
    // id, title, date (the day the task belongs to) and state ("open",
    // "done", "skipped" or "removed").
    virtual std::vector<json> entries() const { return {}; }
    // Shows every entry to `fn` in the same order, without copying them
    // where the log can (one read of the log); `fn` must not call the log.
    virtual void visit_entries(const std::function<void(const json&)>& fn) const {
        for (const json& e : entries()) fn(e);
    }
};

}  // namespace orvane
