// The task in hand: the order of a day's tasks is the plan, the first open
// task is the one in hand and the open tasks behind it are up next.  On
// today's list exactly one open task carries the status "active", always the
// first open one; settle_now restores that after any edit.
//
// Each function takes the task list (records) or a dictionary form (a day
// dictionary with "tasks", or a list of task dictionaries; null reads as an
// empty list).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"

namespace orvane {

// Accessors: the status stripped and lower-cased ("pending" when missing or
// empty), the title stripped, the id as text.
std::string status_of(const Task& t);
std::string status_of(const json& t);
std::string title_of(const Task& t);
std::string title_of(const json& t);
std::string id_of(const Task& t);
std::string id_of(const json& t);

// Not "completed", "done" or "skipped".
bool is_open(const Task& t);
bool is_open(const json& t);

std::vector<Task> open_tasks(const std::vector<Task>& tasks);
json open_tasks(const json& holder);

// Position in the full list of the task in hand (the first open task marked
// "active", else the first open task), or -1.
int now_index(const std::vector<Task>& tasks);
int now_index(const json& holder);

std::optional<Task> now_task(const std::vector<Task>& tasks);
json now_task(const json& holder);  // null when nothing is open

// The open tasks after the task in hand, in order; with a limit, the first
// max(0, limit) of them.
std::vector<Task> up_next(const std::vector<Task>& tasks, std::optional<int> limit = std::nullopt);
json up_next(const json& holder, std::optional<int> limit = std::nullopt);

// Marks the first open task "active" and every other open one "pending";
// closed tasks are never touched.  True when a status changed.
bool settle_now(std::vector<Task>& tasks);
bool settle_now(json& tasks);

// A new list with the task of that id moved to the place of the first open
// task (finished tasks keep their places), settled.  Unchanged when the id
// is unknown or its task is closed.
std::vector<Task> start_task(std::vector<Task> tasks, const std::string& id);

std::string in_hand_title(const std::vector<Task>& tasks);
std::string in_hand_title(const json& holder);

// Zero, one or two lines for a model prompt.
std::vector<std::string> prompt_lines(const std::vector<Task>& tasks, int max_next = 2);
std::vector<std::string> prompt_lines(const json& holder, int max_next = 2);

}  // namespace orvane
