// What a calendar day holds, as plain records: the mission and its tasks
// (for a day gone by, each task's outcome as the task log tells it), the
// goals due that day, the block schedules and rule windows in force, every
// item at a set time (reminders, alarms, schedules, rule windows), the time
// blocks planned or run, and the day's lines from the rhythm report.
//
// The Calendar page reads days only through here, and the planning engine
// and brief answer connected apps from the very same summaries, so a day
// reads the same on the page and to an agent.  Nothing here writes: the
// stores, the configuration, the alarm list and the current time come in as
// arguments, any of them may be absent, and a store whose read fails gives
// an empty part of the summary.  Writes for days ahead are data/day_plans.h
// and data/time_blocks.h.
//
// A day is "YYYY-MM-DD" (compared as text); a time of day is a whole number
// of minutes after midnight, -1 for none.  Today and now default to the
// clock's (core/clock.h), so every rule can be driven from a fixed clock.
// Day, month and weekday words are English whatever the locale.  GUI
// thread only; no state, no lock of its own.
#pragma once

#include <QDateTime>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
class GoalReader;
class MissionStore;
class ReminderStore;
class TaskLogReader;
struct RhythmReport;
}  // namespace orvane

namespace orvane::planning {

// Monday first.
inline constexpr std::array<const char*, 7> DAY_NAMES = {"monday", "tuesday", "wednesday", "thursday",
                                                         "friday", "saturday", "sunday"};
inline constexpr std::array<const char*, 7> DAY_TITLES = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                          "Friday", "Saturday", "Sunday"};

// DayTask::state.
inline constexpr const char* TASK_DONE = "done";
inline constexpr const char* TASK_OPEN = "open";
inline constexpr const char* TASK_PLANNED = "planned";
inline constexpr const char* TASK_NOT_DONE = "not_done";

// DayItem::kind, in their order at an equal time.
inline constexpr const char* KIND_ALARM = "alarm";
inline constexpr const char* KIND_REMINDER = "reminder";
inline constexpr const char* KIND_SCHEDULE = "schedule";
inline constexpr const char* KIND_RULE = "rule";

// DayItem::state; connected apps get these words unchanged.
inline constexpr const char* ITEM_COMING = "coming";        // still to happen that day
inline constexpr const char* ITEM_WAITING = "waiting";      // a reminder whose moment came, not gone off yet
inline constexpr const char* ITEM_SNOOZED = "snoozed";      // a reminder or alarm snoozed to that day
inline constexpr const char* ITEM_WENT_OFF = "went_off";    // fired (a reminder) or rang (an alarm) that day
inline constexpr const char* ITEM_DISMISSED = "dismissed";  // a reminder put away, on its day up to today
inline constexpr const char* ITEM_MISSED = "missed";        // a dated one-time alarm whose minute passed unrung
inline constexpr const char* ITEM_PASSED = "passed";        // a daily alarm whose minute today has gone by

// DaySummary::blocks_state (or empty).
inline constexpr const char* BLOCKS_PLANNED = "planned";
inline constexpr const char* BLOCKS_RUNNING = "running";
inline constexpr const char* BLOCKS_RAN = "ran";
inline constexpr const char* BLOCKS_NOT_STARTED = "not_started";

struct DayTask {
    std::string id;
    std::string title;
    std::string state;       // TASK_*
    std::string goal_id;     // empty when not linked
    std::string goal_title;  // what goal the task is for, empty when none
    bool operator==(const DayTask&) const = default;
};

// A block schedule or rule window in force on the day.
struct DayChip {
    std::string text;
    std::string kind;   // KIND_SCHEDULE or KIND_RULE
    bool once = false;  // a rule window pinned to that one date
    bool operator==(const DayChip&) const = default;
};

struct DayGoal {
    std::string id;
    std::string title;
    bool done = false;  // status "completed"
    std::string parent_title;
    bool operator==(const DayGoal&) const = default;
};

// Something at a set time on one day.
struct DayItem {
    std::string kind;
    std::string id;
    std::string text;
    int start = -1;
    int end = -1;
    std::string state = ITEM_COMING;
    std::string repeat;  // how it repeats in words; empty for that day alone

    // "9:00 to 17:00", "9:00", or empty without a start.
    std::string time_text() const;
    bool weekly() const { return !repeat.empty(); }
    bool operator==(const DayItem&) const = default;
};

struct DaySummary {
    std::string date;
    bool is_today = false;
    bool is_past = false;
    bool is_future = false;
    std::string mission;
    std::string why;
    bool planned_ahead = false;
    std::vector<DayTask> tasks;
    long long focused_minutes = 0;
    std::vector<DayGoal> goals;
    std::vector<DayChip> chips;
    std::vector<std::string> rhythm;
    std::vector<DayItem> timed;
    json blocks = json::array();  // each {label, minutes}
    std::string blocks_state;
    std::string blocks_start;  // "HH:MM" of a planned day's start, or empty
    std::string best_day;

    int weekday() const;  // 0 Monday .. 6 Sunday
    int done_count() const;
    bool has_plan() const;
    // The items of that day alone (a day cell lists only these; what
    // repeats is in the week's own list).
    std::vector<DayItem> one_offs() const;
    std::vector<DayChip> once_chips() const;
    bool operator==(const DaySummary&) const = default;
};

// Where a summary reads from; every source may be absent.
struct DaySources {
    std::string today;                           // empty: the clock's date
    std::optional<QDateTime> now;                // local; empty: the clock's now
    const MissionStore* mission_store = nullptr;
    const TaskLogReader* task_log = nullptr;
    const GoalReader* goal_store = nullptr;
    const ConfigManager* config = nullptr;
    const RhythmReport* rhythm_report = nullptr;  // the latest report
    const ReminderStore* reminder_store = nullptr;
    const json* alarms = nullptr;  // the clock engine's list
};

DaySummary summarize_day(std::string_view day, const DaySources& sources);
// One summary per day, in the order given.  Each source is read once for
// all the days (the task log indexed once), so a week or a month grid is
// one call.
std::vector<DaySummary> summarize_days(const std::vector<std::string>& days, const DaySources& sources);

// The parts of a summary.  `config` below is a configuration tree (the
// whole one, or rule_config's part of it); `now` is local.
json rule_config(const ConfigManager& config);
// Every item that recurs weekly, once, sorted.
std::vector<DayItem> weekly_items(const json& config, const ReminderStore* reminder_store, const json& alarms);
// The day's reminders and alarms; its schedules and rule windows too when
// it is today or later (the configuration says what applies now, not what
// applied on a day gone by).  Sorted.
std::vector<DayItem> timed_items(std::string_view day, const ReminderStore* reminder_store, const json& alarms,
                                 const json& config, const QDateTime& now);
std::vector<DayItem> reminder_items(const ReminderStore* store, std::string_view day, const QDateTime& now);
std::vector<DayItem> alarm_items(const json& alarms, std::string_view day, const QDateTime& now);
std::vector<DayItem> schedule_items(const json& config, std::string_view day);
std::vector<DayItem> rule_items(const json& config, std::string_view day);
std::vector<DayChip> schedule_chips(const json& config, std::string_view day);
std::vector<DayChip> rule_chips(const json& config, std::string_view day);
// Whether an enabled rule window runs on the day: its `on` date alone when
// it has one, else its valid weekdays, else every day.
bool window_runs_on(const json& window, std::string_view day);
// By start (no time last), then alarm, reminder, schedule, rule, then the
// words with case ignored.
std::vector<DayItem> sort_timed(std::vector<DayItem> items);

// Monday to Sunday of the day's week.
std::array<std::string, 7> week_of(std::string_view day);
// Six weeks from the Monday on or before the 1st: always 42 days.
std::vector<std::array<std::string, 7>> month_grid(int year, int month);
std::pair<int, int> shift_month(int year, int month, int delta);

// (blocks, BLOCKS_* or empty) of the day.
std::pair<json, std::string> blocks_on(const ConfigManager* config, std::string_view day,
                                       const std::string& today = {});
// The goals due that day, open ones first, then by title.
std::vector<DayGoal> goals_on(const GoalReader* goal_store, std::string_view day,
                              const std::set<std::string>& skip_ids = {});

// Rhythm words: "Usually your best focus: 9:00 to 11:00", "Tuesdays are
// usually your best day"; none for a day gone by.
std::string focus_line(const RhythmReport* report);
std::string best_day_line(const RhythmReport* report, std::string_view day);
std::vector<std::string> rhythm_lines(const RhythmReport* report, std::string_view day,
                                      const std::string& today = {});

// One row of the task log's day index.
struct LogRow {
    std::string id;
    std::string title;
    std::string status;  // "completed" for done, else "skipped"
    std::string goal_id;
};
using LogIndex = std::unordered_map<std::string, std::vector<LogRow>>;
// The log by day, removed entries left out; nothing without a log or when
// it cannot be read.
std::optional<LogIndex> log_index(const TaskLogReader* task_log);

// --- Words
// "H:MM" of "HH:MM" with 0 <= H <= 24 and 0 <= MM <= 59; empty for
// anything else ("9:00:00", "25:00", "abc").
std::string clock(const json& raw);
std::string clock(std::string_view raw);
// The minute of such a time (09:30 gives 570), -1 when it is none.
int clock_minute(const json& raw);
// "H:MM" of a minute of the day; empty for a negative one.
std::string minutes_clock(int minute);
// Weekday numbers (n mod 7, Monday 0) or names (by their first three
// letters) as words: "every day", "weekdays", "weekends", "Mondays and
// Thursdays", or empty for none.
std::string days_text(const json& days);
std::string days_text(const std::set<int>& days);
// A reminder's repeat rule in those words; empty for a one-shot.
std::string reminder_repeat_text(std::string_view repeat);
// "2 h 5 min focused", "1 h focused", "40 min focused"; empty for 0 or less.
std::string minutes_text(double minutes);
// "Today", "Tomorrow", "Yesterday", else "Tuesday, September 23"; with
// long_form the word, a comma and the full form.
std::string day_heading(std::string_view day, const std::string& today = {}, bool long_form = false);

}  // namespace orvane::planning
