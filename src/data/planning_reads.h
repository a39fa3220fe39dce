// What the areas above read of the reminder store without depending on it:
// the reader stands in and knows nothing (no reminders pending) where no
// store is given.  The co-work session record is data/cowork.h.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

class ReminderReader {
public:
    virtual ~ReminderReader() = default;
    // The reminders whose status is "pending" or "snoozed", each a record
    // with at least `content` and `fire_at` (epoch seconds; 0 when not set).
    virtual std::vector<json> pending() const { return {}; }
};

}  // namespace orvane
