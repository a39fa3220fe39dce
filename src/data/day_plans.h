// Days planned ahead.  A plan made ahead is simply a day's record written
// before its date (the wrap-up's plan for tomorrow, the Calendar, the
// planning engine); the next morning's Start your day opens on it to
// confirm.  This is the one place that says what such a plan is, whether
// it still waits and how a plan set aside comes back, and the one place
// that writes a day ahead: its mission line, its tasks, clearing it, a
// goal's step put on it, and a reminder or a one-time alarm made for it
// exactly as the Reminders and Clock tabs make them.
//
// Plans have no store of their own: a planned day is that date's record in
// the mission store, made before the date (so it syncs like any other
// day).  Tasks never move between days here.  Every refusal is a plain
// nothing or false with nothing written; the callers choose the words.
// Today and now default to the clock's (core/clock.h).  GUI thread only.
#pragma once

#include <QDate>
#include <QDateTime>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "data/day_records.h"
#include "data/goal_store.h"
#include "data/reminders.h"

namespace orvane {

class ClockEngine;
class MissionStore;

inline constexpr std::size_t PLAN_MISSION_CHARS = 500;
inline constexpr std::size_t PLAN_TASK_CHARS = 300;
inline constexpr std::size_t PLAN_STEP_CHARS = 200;

// The repeats the calendar offers for a reminder: the stored value and its
// label.  Any other value is refused.
struct ReminderRepeat {
    const char* value;
    const char* label;
};
inline constexpr std::array<ReminderRepeat, 3> REMINDER_REPEATS{
    {{"", "Just once"}, {"daily", "Every day"}, {"days:mon,tue,wed,thu,fri", "Weekdays"}}};

// Every run of white space (line breaks included) made one blank, the ends
// trimmed: how mission lines, titles, steps and reminder words are taken.
std::string collapse_white(std::string_view text);

// --- Days ("YYYY-MM-DD", compared as text)
// A date's ISO form; a date-time's date; otherwise the text trimmed and cut
// to 10 characters (empty for nothing).
std::string iso(const QDate& day);
std::string iso(const QDateTime& day);
std::string iso(std::string_view day);
// The date after `today` (the clock's today when empty).
std::string tomorrow(const std::string& today = {});
// Only a day later than today can be planned: today belongs to the Today
// page and a day gone by is over.
bool can_plan(std::string_view day, const std::string& today = {});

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

// --- Plans on the mission store
// The day's mission line (collapsed, cut to 500 characters); no_goal_day is
// set exactly when it is empty.  An empty line on a day with no tasks
// removes the day's record and answers nothing, so no empty plan stays.
// Nothing for a day that cannot be planned.
std::optional<DailyMission> set_plan_mission(MissionStore& store, std::string_view day, const std::string& text,
                                             const std::string& today = {});
// Appends a pending task (title collapsed, cut to 300) to the day, making
// the day's record when it has none.  Refused for a day before today, an
// empty title, and a task the day already holds (by goal id when one is
// given, else by title, trimmed and case ignored).
std::optional<Task> add_plan_task(MissionStore& store, std::string_view day, const std::string& title,
                                  const std::string& goal_id = {}, const std::string& today = {});
// False for a day that cannot be planned, an empty title, a missing record
// or task, or a title another task of the day already has.  The task's own
// title again is true and writes nothing.
bool rename_plan_task(MissionStore& store, std::string_view day, const std::string& task_id,
                      const std::string& title, const std::string& today = {});
// Takes the task off; the last task of a day without a mission line takes
// the record with it.  False for a day that cannot be planned or an unknown
// task.
bool remove_plan_task(MissionStore& store, std::string_view day, const std::string& task_id,
                      const std::string& today = {});
// Removes a planned day whatever it holds and answers its record as a
// mapping (for restore_plan); nothing for a day that cannot be planned or
// has no record.
std::optional<json> clear_plan(MissionStore& store, std::string_view day, const std::string& today = {});
// Writes the snapshot back as a record, ids and all, through set_mission;
// nothing when the snapshot has no date.  No date rule: it also puts back
// today's record after the plan was set aside in the morning.
std::optional<DailyMission> restore_plan(MissionStore& store, const json& snapshot);

// A goal's step (collapsed, cut to 200) put on a day: a child goal of the
// goal (horizon "day", target date the day) and a task linked to it.
// Refused, both nothing, without a goal store or the goal, for an empty
// step, a day before today or a day that already holds those words; a
// refused task takes its new step goal away again.
std::pair<std::optional<Goal>, std::optional<Task>> put_step_on_day(GoalStore* goals, MissionStore& missions,
                                                                    const std::string& goal_id,
                                                                    const std::string& step, std::string_view day,
                                                                    const std::string& today = {});
// The horizon of a goal set by a date alone: by the days from today, 1 or
// fewer (past dates too) "day", up to 7 "week", up to 31 "month", up to 92
// "quarter", up to 183 "half_year", beyond "year"; "month" for no date.
std::string horizon_for(std::string_view target, const std::string& today = {});

// --- Reminders and alarms on a day.  `now` is epoch seconds; 0 means the
// clock's now.
// The local moment of that day at hh mod 24 : mm mod 60 as epoch seconds;
// nothing for a day that does not read or a time the clocks skip.
std::optional<double> at(std::string_view day, long long hh, long long mm);
// The first going-off: the moment itself for a one-shot; for a repeating
// reminder the first moment at that time of day, from that day on, on one
// of its weekdays (the moment itself when the nine-day search finds none).
std::optional<double> reminder_fire_at(std::string_view day, long long hh, long long mm,
                                       std::string_view repeat = {});
// A reminder made as the Reminders tab makes it (source "manual").  Refused
// without a store, for empty words, a repeat outside REMINDER_REPEATS, a
// day that does not read, and a first going-off at or before now.
std::optional<Reminder> add_reminder_on(ReminderStore* store, std::string_view day, const std::string& text,
                                        long long hh, long long mm, std::string_view repeat = {}, double now = 0);
std::optional<Reminder> find_reminder(const ReminderStore* store, std::string_view reminder_id);
// New words and time for a waiting reminder.  A one-shot moves to the day
// at hh:mm; a repeating one keeps its weekdays, ignores the day and takes
// the new time from its next going-off on.  Refused for a fired or
// dismissed reminder, a moment at or before now, and given words that are
// empty; no words leaves them as they are.
std::optional<Reminder> move_reminder(ReminderStore* store, std::string_view reminder_id, std::string_view day,
                                      long long hh, long long mm,
                                      const std::optional<std::string>& text = std::nullopt, double now = 0);
// Deletes it and answers a full copy for the store's restore (an undo).
std::optional<Reminder> delete_reminder(ReminderStore* store, std::string_view reminder_id);
// A one-time alarm dated on the day, through the program's one engine.
// Refused without an engine, for a day that does not read, and for a
// moment before the start of the current minute (the current minute
// itself is accepted).  Daily alarms belong to the Clock tab.
std::optional<json> add_alarm_on(ClockEngine* engine, std::string_view day, const std::string& label, long long hh,
                                 long long mm, double now = 0);
// A new time (and label, when given) for an alarm; the engine switches it
// on again and drops its snooze.  A dated one-time alarm is refused when
// the new time on its date is before the start of the current minute.
std::optional<json> move_alarm(ClockEngine* engine, const std::string& alarm_id, long long hh, long long mm,
                               const std::optional<std::string>& label = std::nullopt, double now = 0);
// Removes it and answers a copy for the engine's restore_alarm (an undo).
std::optional<json> remove_alarm(ClockEngine* engine, const std::string& alarm_id);

}  // namespace orvane
