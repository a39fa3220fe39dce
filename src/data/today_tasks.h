// Adding work to today and taking it off again, on the mission store.
//
// mission_add_task is the one way a single task joins today's list: the
// Today page's add field, the quick-add hotkey, the selection actions and
// the companion's change dispatcher all go through it.  It opens today's
// record when there is none, reopens a finished day, marks the day started
// and clears the done-for-the-day stamp, so any way work comes back keeps
// those in agreement.
//
// Each change is one read-modify-write under the store's lock (update), so
// a change arriving meanwhile from another thread is never written over.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"

namespace orvane {

class ConfigManager;
class MissionStore;

// A title longer than this is cut (characters, never bytes): every repaint
// lays titles out, and a pasted page must not become one.
inline constexpr std::size_t kAddedTitleCap = 300;
// What a task's estimate is held to when it comes from outside.
inline constexpr long long kEstimateMax = 600;

// Two titles name the same task when their keys are equal: every run of
// whitespace collapsed to one blank, the ends trimmed, the case folded.
std::string task_title_key(std::string_view title);

// Today's date into state.day_started_on: the morning never asks to start
// this day again.  A configuration that cannot be written is logged.
void mark_day_started(ConfigManager* config);
// Clears state.done_for_day when it is set (work came back).
void clear_done_for_day(ConfigManager* config);

// Appends one task to today's list from a change record: `title` (trimmed,
// required, cut to kAddedTitleCap), `goal_id`, `estimated_minutes` (30 when
// missing or unreadable, held to 0..kEstimateMax), `recurring` (trimmed,
// lower-cased) and the allowed or blocked apps and keywords.  A pending
// task of priority medium.  Answers the task as stored, or nothing when
// the title is blank.  Store failures go to the caller.
std::optional<Task> mission_add_task(MissionStore& store, ConfigManager* config, const json& change);

// Puts tasks at the end of today's list in one save.  With skip_titles, a
// task whose title key is already on the list is left out.  No record for
// today or nothing left to add: an empty answer and no save.  Otherwise a
// finished day becomes active, the day is marked started and the
// done-for-the-day stamp cleared.  Answers the new tasks' ids.
std::vector<std::string> append_today_tasks(MissionStore& store, ConfigManager* config, std::vector<Task> tasks,
                                            bool skip_titles = false);

// Takes exactly the tasks with these ids off today's list, wherever they
// are now; answers how many went (no save when none).
int remove_today_tasks(MissionStore& store, const std::vector<std::string>& ids);

// A task as a dictionary: a dictionary comes back as a copy; anything that
// is not a mapping gives title, status, estimated_minutes and priority
// with their defaults.
json task_to_dict(const Task& task);
json task_to_dict(const json& value);

// The task a title names: trimmed and lower-cased, an exact title first,
// then one that starts with it, then one that contains it.  Nothing for a
// blank title.
std::optional<Task> find_task(const DailyMission& day, std::string_view title);

}  // namespace orvane
