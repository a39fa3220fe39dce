#include "data/day_plans.h"

#include <cmath>

#include "core/clock.h"
#include "core/text.h"
#include "data/mission_store.h"

namespace orvane {

namespace {

std::string text_of(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// The local date an epoch stamp falls on; empty when it is missing or zero.
std::string date_of_stamp(const json& v) {
    if (!v.is_number()) return {};
    const double t = v.get<double>();
    if (!std::isfinite(t) || t <= 0.0) return {};
    const QDateTime local = local_from_epoch(t);
    if (!local.isValid()) return {};
    return local.date().toString(Qt::ISODate).toStdString();
}

bool is_finished(const json& task) {
    if (!task.is_object()) return false;
    const std::string s = to_lower_ascii(trim(text_of(task.value("status", json()))));
    return s == "completed" || s == "done";
}

bool is_recurring(const json& task) {
    return task.is_object() && !trim(text_of(task.value("recurring", json()))).empty();
}

}  // namespace

bool is_planned_ahead(const json& day) {
    if (!day.is_object()) return false;
    const std::string made = date_of_stamp(day.value("created_at", json()));
    const std::string date = trim(text_of(day.value("date", json())));
    if (made.empty() || date.empty()) return false;
    // ISO dates compare in time order as text.
    return made < date;
}

bool is_planned_ahead(const DailyMission& day) { return is_planned_ahead(day.to_json()); }

bool plan_waiting(const json& day, const std::string& today_in, const std::string& started_on) {
    if (!day.is_object()) return false;
    const std::string today = today_in.empty() ? today_str() : today_in;
    if (trim(text_of(day.value("date", json()))) != today) return false;
    if (trim(started_on) == today) return false;
    if (!is_planned_ahead(day)) return false;
    const json tasks = day.value("tasks", json::array());
    const bool has_goal = !trim(text_of(day.value("main_goal", json()))).empty();
    bool own_task = false;
    if (tasks.is_array())
        for (const json& t : tasks) {
            if (is_finished(t)) return false;
            if (t.is_object() && !is_recurring(t)) own_task = true;
        }
    return has_goal || own_task;
}

bool plan_waiting(const std::optional<DailyMission>& day, const std::string& today, const std::string& started_on) {
    return day && plan_waiting(day->to_json(), today, started_on);
}

std::optional<DailyMission> restore_plan(MissionStore& store, const json& snapshot) {
    if (!snapshot.is_object() || trim(text_of(snapshot.value("date", json()))).empty()) return std::nullopt;
    return store.set_mission(DailyMission::from_json(snapshot));
}

}  // namespace orvane
