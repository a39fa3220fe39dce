// The day model: what the person wrote for a day (DailyMission with its
// Tasks and DistractionRule entries) and what the program observed (DailyStats,
// ActivityEvent), with the small rules every part asks about a day.
//
// Each record lists its fields once (fields()), in the order of its
// dictionary form; decoding goes through from_mapping (core/record.h), which
// ignores unknown keys and fills missing or wrongly typed ones with the
// default (a fresh id, the current time or today's date where the default is
// made fresh).  Input that is not an object (or null) fails with
// RecordError, which a store treats as unreadable content.  write() streams
// the same form as to_json() for the large store file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/record.h"

namespace orvane {

class JsonWriter;

// The app name on the program's own activity lines (the goal line, the
// calm-down line).  Digests of distractions leave these lines out.
inline constexpr std::string_view SELF_APP_NAME = "orvane";

std::string new_uuid4();
// Today's local date as "YYYY-MM-DD" (dates compare in time order as text).
std::string today_str();

struct Task {
    std::string id = new_uuid4();
    std::string title;
    std::string description;
    std::string priority = "medium";
    long long estimated_minutes = 30;
    std::string status = "pending";
    std::string mission_date;
    double updated_at = fresh_now();
    std::string recurring;
    std::string goal_id;
    bool no_auto_complete = false;
    std::vector<std::string> allowed_apps;
    std::vector<std::string> allowed_keywords;
    std::vector<std::string> blocked_apps;
    std::vector<std::string> blocked_keywords;

    // The fields in the order of the dictionary form.
    template <class F>
    void fields(F& f) {
        f("id", id)("title", title)("description", description)("priority", priority)
         ("estimated_minutes", estimated_minutes)("status", status)("mission_date", mission_date)
         ("updated_at", updated_at)("recurring", recurring)("goal_id", goal_id)
         ("no_auto_complete", no_auto_complete)("allowed_apps", allowed_apps)
         ("allowed_keywords", allowed_keywords)("blocked_apps", blocked_apps)
         ("blocked_keywords", blocked_keywords);
    }

    json to_json() const;
    void write(JsonWriter& w) const;  // the same form, streamed
    static Task from_json(const json& j);
    // What a read does after the fields: a task without an id gets one.
    void after_read();
    bool operator==(const Task&) const = default;

    static double fresh_now();
};

struct DistractionRule {
    std::string type = "title";
    std::string pattern;
    std::vector<std::string> allowed_if_keywords;
    std::string action = "nudge";

    // The fields in the order of the dictionary form.
    template <class F>
    void fields(F& f) {
        f("type", type)("pattern", pattern)("allowed_if_keywords", allowed_if_keywords)("action", action);
    }

    json to_json() const;
    void write(JsonWriter& w) const;  // the same form, streamed
    static DistractionRule from_json(const json& j);
    bool operator==(const DistractionRule&) const = default;
};

struct DailyMission {
    std::string id = new_uuid4();
    std::string date = today_str();
    std::string main_goal;
    std::string source_text;
    std::string why;
    long long energy_level = 0;
    double created_at = Task::fresh_now();
    double updated_at = Task::fresh_now();
    std::string status = "active";
    std::string strictness = "medium";
    long long suggested_focus_minutes = 45;
    std::string coaching_preferences = "gentle";
    std::vector<Task> tasks;
    std::vector<DistractionRule> distraction_rules;
    json user_today_allowlist = json::array();  // open key-value entries
    bool no_goal_day = false;

    // The fields in the order of the dictionary form.
    template <class F>
    void fields(F& f) {
        f("id", id)("date", date)("main_goal", main_goal)("source_text", source_text)("why", why)
         ("energy_level", energy_level)("created_at", created_at)("updated_at", updated_at)("status", status)
         ("strictness", strictness)("suggested_focus_minutes", suggested_focus_minutes)
         ("coaching_preferences", coaching_preferences)("tasks", tasks)
         ("distraction_rules", distraction_rules)("user_today_allowlist", user_today_allowlist)
         ("no_goal_day", no_goal_day);
    }

    json to_json() const;
    void write(JsonWriter& w) const;  // the same form, streamed
    static DailyMission from_json(const json& j);
    // What a read does after the fields: an id for a day without one, and
    // the allow entries as a list.
    void after_read();
    // Every default, with an empty date: the values blank fields compare to.
    static DailyMission blank();
    bool operator==(const DailyMission&) const = default;
};

struct DailyStats {
    std::string date = today_str();
    double focused_minutes = 0.0;
    double distracted_minutes = 0.0;
    long long nudges_sent = 0;
    long long tasks_completed = 0;
    long long focus_sessions_completed = 0;

    // The fields in the order of the dictionary form.
    template <class F>
    void fields(F& f) {
        f("date", date)("focused_minutes", focused_minutes)("distracted_minutes", distracted_minutes)
         ("nudges_sent", nudges_sent)("tasks_completed", tasks_completed)
         ("focus_sessions_completed", focus_sessions_completed);
    }

    json to_json() const;
    void write(JsonWriter& w) const;  // the same form, streamed
    static DailyStats from_json(const json& j);
    bool operator==(const DailyStats&) const = default;
};

struct ActivityEvent {
    double timestamp = Task::fresh_now();
    std::string app_name;
    std::string window_title;
    std::string classification = "unclear";
    double confidence = 0.5;
    std::optional<std::string> related_task_id;
    bool nudge_sent = false;
    std::string notes;

    // The fields in the order of the dictionary form.
    template <class F>
    void fields(F& f) {
        f("timestamp", timestamp)("app_name", app_name)("window_title", window_title)
         ("classification", classification)("confidence", confidence)("related_task_id", related_task_id)
         ("nudge_sent", nudge_sent)("notes", notes);
    }

    json to_json() const;
    void write(JsonWriter& w) const;  // the same form, streamed
    static ActivityEvent from_json(const json& j);
    bool operator==(const ActivityEvent&) const = default;
};

// The day's own written fields, in order.
inline constexpr std::array<std::string_view, 8> DAY_WRITTEN_FIELDS = {
    "main_goal",  "why", "energy_level", "strictness", "suggested_focus_minutes", "coaching_preferences",
    "distraction_rules", "user_today_allowlist"};

// --- Day rules.  Each takes a record or its dictionary form; a null json
// (or an absent optional) is "nothing".
bool is_no_goal_day(const DailyMission& day);
bool is_no_goal_day(const json& day);
bool is_no_goal_day(const std::optional<DailyMission>& day);

std::string mission_goal_of(const DailyMission& day);
std::string mission_goal_of(const json& day);
std::string mission_goal_of(const std::optional<DailyMission>& day);

bool mission_is_complete(const DailyMission& day);
bool mission_is_complete(const json& day);
bool mission_is_complete(const std::optional<DailyMission>& day);

// Each of the four dash characters (em, en, horizontal bar, figure dash)
// replaced by "-".
std::string scrub_dashes_text(std::string_view text);
// Scrubs the goal, the why and every task's title and description in
// place; true when anything changed.
bool scrub_mission_dashes(DailyMission& day);

bool day_is_blank(const DailyMission& day);

// True when a status moved only because of the tasks (all done marks the
// day done; an open task on a done day reopens it).
bool status_follows_tasks(std::string_view before, std::string_view after, const std::vector<Task>& tasks);
bool status_follows_tasks(std::string_view before, std::string_view after, const json& tasks);

// "completed" or "done", compared without case (not stripped: a status with
// blanks around it is not a finished one).
bool is_done_status(std::string_view status);

}  // namespace orvane
