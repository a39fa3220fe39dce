// The planning engine: the one way anything that plans on the person's
// behalf reads their days and changes their plans.
//
//   - Stores: the stores, the clock engine (usually through a getter, since
//     the Calendar is built before the Clock tab) and an injectable today
//     and now, built fresh for every planning call;
//   - read_days: days as plain data, read only through the calendar's day
//     summaries, so a planner sees a day exactly as the Calendar shows it;
//   - the vocabulary (KINDS) and normalize, which turns one change as a
//     planner sent it into its checked form or refuses it in one sentence;
//   - check (the dry run: reads, never writes, names every problem), apply
//     (all or nothing: a write that fails part way is rolled back before it
//     returns) and undo (a plan taken back step by step, leaving alone what
//     the person changed since).
//
// Writes go only through the functions behind the Calendar's own controls
// (data/day_plans.h, data/time_blocks.h), reached through a PlanWriter so a
// test can make any one write fail.  Sentences built here may quote the
// planner's words: they go back to the caller and never into the log, whose
// lines carry plan ids, change kinds and counts.  GUI thread only; the
// engine keeps no state between calls.
#pragma once

#include <QDate>
#include <QDateTime>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"
#include "data/goal_store.h"
#include "data/reminders.h"
#include "planning/calendar_days.h"
#include "planning/planning_access.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
class MissionStore;
class ProfileStore;
class RhythmStore;
class TaskLogReader;
struct RhythmReport;
namespace ai {
class AIActionLog;
}
}  // namespace orvane

namespace orvane::planning {

// Limits of the vocabulary and of one plan.  Characters are code points,
// counted after the text is cleaned.
inline constexpr int MAX_DAYS_AHEAD = 31;
inline constexpr int MAX_CHANGES = 120;
inline constexpr int MAX_NEW_TASKS_PER_DAY = 12;
inline constexpr int MAX_REMINDERS_PER_DAY = 10;
inline constexpr int MAX_ALARMS_PER_DAY = 5;
inline constexpr int MAX_BLOCKS_PER_DAY = 16;
inline constexpr int MAX_BLOCK_DAY_MINUTES = 960;
inline constexpr int MAX_BLOCK_MINUTES = 480;
inline constexpr std::size_t MAX_MISSION = 300;
inline constexpr std::size_t MAX_WHY = 500;
inline constexpr std::size_t MAX_TASK = 300;
inline constexpr std::size_t MAX_REMINDER = 200;
inline constexpr std::size_t MAX_LABEL = 80;
inline constexpr std::size_t MAX_STEP = 200;
inline constexpr std::size_t MAX_ID = 80;
inline constexpr std::size_t MAX_REMOVE_TITLE = 300;

inline constexpr std::array<const char*, 7> KINDS = {"set_mission", "add_task",   "remove_task", "add_reminder",
                                                     "add_alarm",   "set_blocks", "put_step"};

// A repeat word of a planned reminder, the reminder store's rule for it and
// the words the review says.
struct RepeatWord {
    const char* word;
    const char* rule;
    const char* words;
};
inline constexpr std::array<RepeatWord, 3> REPEATS = {
    {{"once", "", ""}, {"daily", "daily", "every day"}, {"weekdays", "days:mon,tue,wed,thu,fri", "on weekdays"}}};

// The undo action a plan's activity entry carries; the companion activity
// window sends such an entry to the planning undo, never to the change
// dispatcher.
inline constexpr const char* UNDO_ACTION = "undo_plan";

// The writes a plan makes, each the one behind the Calendar's own control.
// A refused write answers nothing (or false); a failing one throws.  Tests
// wrap it to make one write fail.
class PlanWriter {
public:
    virtual ~PlanWriter() = default;
    // A day after today's mission line (set_plan_mission).
    virtual std::optional<DailyMission> plan_mission(MissionStore& store, const std::string& day,
                                                     const std::string& mission, const std::string& today);
    // A day's record written whole (MissionStore::set_mission).
    virtual std::optional<DailyMission> save_day(MissionStore& store, DailyMission day);
    virtual std::optional<Task> add_task(MissionStore& store, const std::string& day, const std::string& title,
                                         const std::string& today);
    virtual std::pair<std::optional<Goal>, std::optional<Task>> put_step(GoalStore* goals, MissionStore& missions,
                                                                         const std::string& goal_id,
                                                                         const std::string& step,
                                                                         const std::string& day,
                                                                         const std::string& today);
    // A task off a day after today (remove_plan_task).
    virtual bool remove_task(MissionStore& store, const std::string& day, const std::string& task_id,
                             const std::string& today);
    virtual std::optional<Reminder> add_reminder(ReminderStore* store, const std::string& day,
                                                 const std::string& text, int hh, int mm, const std::string& rule,
                                                 double now);
    virtual std::optional<json> add_alarm(ClockEngine* engine, const std::string& day, const std::string& label,
                                          int hh, int mm, double now);
    // The blocks written (an empty list takes them off).
    virtual json set_blocks(ConfigManager& config, const std::string& day, const json& blocks,
                            const std::string& today);
};

// The stores and clocks one planning call works with; every field may be
// missing.  Holds pointers only and takes no lock.
struct Stores {
    MissionStore* mission_store = nullptr;
    GoalStore* goal_store = nullptr;
    ReminderStore* reminder_store = nullptr;
    // The Clock tab's own engine, usually through a getter; planning never
    // makes a second engine (two would each ring the same alarms).
    std::function<ClockEngine*()> clock_engine;
    ConfigManager* config = nullptr;
    RhythmStore* rhythm_store = nullptr;
    // What the person told the companion (read by the planning brief).
    const ProfileStore* profile_store = nullptr;
    std::function<QDate()> today_fn;      // default: the clock's local date
    std::function<QDateTime()> now_fn;    // default: the clock's local time
    PlanWriter* writer = nullptr;         // default: the real writes (real_writes)
    mutable PlanWriter real_writes;

    QDate today() const;
    // The now function's moment; a date other than today() takes today's
    // date and keeps the time of day, so a moved today moves now with it.
    QDateTime now() const;
    // The engine, or nothing (a getter that fails gives nothing).
    ClockEngine* engine() const;
    // A copy of the engine's alarms; without an engine config clock.alarms;
    // an empty list when that cannot be read.
    json alarms() const;
    const TaskLogReader* task_log() const;
    std::optional<RhythmReport> rhythm_report() const;
    PlanWriter& writes() const;
};

// ---------------------------------------------------------------- words
std::string number_word(long long n);
// "one task", "two tasks", "no tasks".
std::string plural(long long n, std::string_view noun);
// "today", "tomorrow", a weekday 2 to 6 days ahead, else "Tuesday, October 6".
std::string day_word(const QDate& day, const QDate& today, bool capital = false);
// The days in words: one day, "Tuesday to Friday", "Tuesday, Thursday and
// Saturday", "5 days, Monday to Friday, October 9".
std::string span_words(const std::vector<QDate>& days, const QDate& today);
// "H:MM".
std::string clock_words(int hh, int mm);
// The text cut at a word to `limit` - 1 characters with "…" when longer,
// in curly quotes.
std::string quote(std::string_view text, std::size_t limit = 60);
// The text cut at a word to room for n characters (never on a comma or a
// lone letter; a long single word is cut where it stands).
std::string cut_at_word(std::string_view text, std::size_t n);
// "", "a", "a and b", "a, b and c".
std::string join_words(const std::vector<std::string>& items);
// "H:MM" as hour * 60 + minute; -1 for anything else.
int minute_key(std::string_view hmm);

// ---------------------------------------------------------------- reading
bool can_plan_day(const QDate& day, const QDate& today);
// A date, or PlanningError naming the field `what`.
QDate parse_day(const json& raw, std::string_view what = "date");
// One change in its checked form, or PlanningError.
json normalize(const json& raw);

std::vector<DaySummary> summaries(const Stores& stores, const std::vector<std::string>& days);
json day_dict(const DaySummary& summary, const QDate& today);
// One mapping per day from start to end inclusive (end missing or empty:
// the start alone), at most 62.  Throws PlanningError.
json read_days(const Stores& stores, const json& start, const json& end = json());

// ---------------------------------------------------------------- check
// The effect of a plan on one day, in sentences.
struct DayPlan {
    std::string date;
    std::string heading;
    std::string summary;
    std::vector<std::string> items;
    std::vector<std::string> notes;
    json to_json() const;
};

struct Check {
    bool ok = false;
    std::vector<std::string> problems;
    std::vector<DayPlan> days;
    // What will be written, in writing order, each with its position in the
    // plan (`_n`) and, for put_step, the goal's title; only when ok.
    json changes = json::array();
    std::vector<std::string> skipped;  // left alone: already there
    std::string span;

    std::string summary() const;
    // {ok, problems, span, summary, days, left_alone, changes (a count)}
    json to_json() const;
};

struct Applied {
    bool ok = false;
    std::vector<std::string> problems;
    std::vector<DayPlan> days;
    std::string span;
    json undo = json::object();
    int written = 0;
    std::string summary() const;
};

Check check(const Stores& stores, const json& changes);
// The changes without bookkeeping (keys starting with "_", and goal_title).
json plain_changes(const json& changes);
Applied apply(const Stores& stores, const json& changes, const std::string& who = {},
              const std::string& plan_id = {}, ai::AIActionLog* activity_log = nullptr,
              const std::string& source = "planning", bool confirmed = false);
Applied apply(const Stores& stores, const Check& checked, const std::string& who = {},
              const std::string& plan_id = {}, ai::AIActionLog* activity_log = nullptr,
              const std::string& source = "planning", bool confirmed = false);
// The one activity sentence for a whole plan, at most 200 characters.
std::string activity_summary(const Applied& applied, const std::string& who = {}, bool confirmed = false);
// (steps undone, notes about steps left as they were).
std::pair<int, std::vector<std::string>> undo(const Stores& stores, const json& record);

// The developer tools' sample plan for the day after `today`: a mission,
// three tasks, a reminder at 9:00 and three time blocks.
json sample_plan(const QDate& today);

}  // namespace orvane::planning
