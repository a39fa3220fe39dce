// The roadmap rules: a day's tasks linked to goals (by `goal_id`) and the
// goals kept in agreement.  Finishing the task finishes the goal; finishing,
// reopening or deleting the goal shows on the task.  After either rule has
// run the other finds nothing to change, so the two settle in one pass.
//
// A status counts as done here only when, trimmed and lower-cased, it is
// "completed" (a task's "done" does not).  A task is linked when its
// `goal_id`, trimmed, is not empty.
#pragma once

#include <string_view>

#include "data/day_records.h"

namespace orvane {

class GoalStore;

// Task to goal: each linked task's goal takes the task's done-ness
// ("completed" or "active", one save each).  True when a goal changed.
bool sync_goals_from_tasks(const DailyMission* mission, GoalStore* goals);

// Goal to task: a task whose goal is gone loses its link and is kept; a
// task whose goal differs in done-ness becomes "completed" or "pending".
// Changes the tasks in place (the caller saves the day); true when a task
// changed.
bool reconcile_tasks_from_goals(DailyMission* mission, const GoalStore* goals);

// Whether the day already holds this step: by goal id when one is given
// (titles are not compared then), else by title trimmed and lower-cased.
bool task_already_present(const DailyMission* mission, std::string_view title, std::string_view goal_id = {});

}  // namespace orvane
