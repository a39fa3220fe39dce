// Days planned ahead.  A plan made ahead is simply a day's record written
// before its date (the wrap-up's plan for tomorrow, the Calendar); the next
// morning's Start your day opens on it to confirm.  These three rules are
// the one place that says what such a plan is, whether it still waits, and
// how a plan set aside comes back.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "data/day_records.h"

namespace orvane {

class MissionStore;

// True when the record's created_at (epoch seconds) falls on a local date
// before the record's own date; false when either is missing, zero or
// unreadable.
bool is_planned_ahead(const DailyMission& day);
bool is_planned_ahead(const json& day);

// True when the record is dated `today`, the started date is not today,
// the record was made on an earlier date (is_planned_ahead), it has a goal
// or a task that is not recurring, and none of its tasks is completed or
// done.  False for nothing.  An empty `today` means today's date.
bool plan_waiting(const std::optional<DailyMission>& day, const std::string& today = {},
                  const std::string& started_on = {});
bool plan_waiting(const json& day, const std::string& today = {}, const std::string& started_on = {});

// Writes the snapshot back as a record, ids and all, through set_mission;
// nothing when the snapshot has no date.
std::optional<DailyMission> restore_plan(MissionStore& store, const json& snapshot);

}  // namespace orvane
