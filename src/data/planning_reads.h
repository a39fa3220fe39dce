// What the areas above read of the planning stores (co-work sessions and
// reminders).  Those stores are built later; until then the reader stands
// in and knows nothing: no reminders pending.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/json.h"

namespace orvane {

// A co-working session as the prompts read it.
struct CoworkSession {
    std::string intent;
    long long duration_minutes = 50;
    double started_at = 0.0;
    double ended_at = 0.0;  // 0 while running
    double elapsed_seconds = 0.0;  // set when the session ends
    long long suggestions_fired = 0;

    // The live seconds since the start, never negative.
    double elapsed_now() const { return std::max(0.0, orvane::now() - started_at); }
};

class ReminderReader {
public:
    virtual ~ReminderReader() = default;
    // The reminders whose status is "pending" or "snoozed", each a record
    // with at least `content` and `fire_at` (epoch seconds; 0 when not set).
    virtual std::vector<json> pending() const { return {}; }
};

}  // namespace orvane
