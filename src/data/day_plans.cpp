#include "data/day_plans.h"

#include <QTime>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "data/mission_store.h"
#include "data/roadmap_rules.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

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

std::string day_or_today(const std::string& today) { return today.empty() ? today_str() : iso(today); }

double now_or(double now) { return now > 0 ? now : orvane::now(); }

// The first second of the minute `now` lies in.
double minute_start(double now) { return std::floor(now / 60.0) * 60.0; }

// Two titles name the same task: trimmed, case ignored.
bool same_words(std::string_view a, std::string_view b) {
    return QString::fromStdString(trim(a)).compare(QString::fromStdString(trim(b)), Qt::CaseInsensitive) == 0;
}

// A day that can take a task: a real date, today or later.
bool open_for_tasks(const std::string& day, const std::string& today) {
    return date_of(day).isValid() && day >= today;
}

// The record a first write to an empty day makes.
DailyMission new_day(const std::string& day) {
    DailyMission d;
    d.date = day;
    d.main_goal.clear();
    d.status = "active";
    d.no_goal_day = true;
    return d;
}

// A stored value that counts as set (the clock engine's reading of flags).
bool flag_set(const json& rec, const char* key) {
    const auto it = rec.find(key);
    if (it == rec.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->is_null();
}

const json* find_alarm(const ClockEngine& engine, const std::string& id) {
    for (const json& a : engine.alarms())
        if (a.is_object() && text_of(a.value("id", json())) == id) return &a;
    return nullptr;
}

}  // namespace

std::string collapse_white(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).simplified().toStdString();
}

std::string iso(const QDate& day) { return day.isValid() ? day.toString(Qt::ISODate).toStdString() : std::string(); }

std::string iso(const QDateTime& day) { return day.isValid() ? iso(day.date()) : std::string(); }

std::string iso(std::string_view day) { return cut_chars(trim(day), 10); }

std::string tomorrow(const std::string& today) { return iso(date_of(day_or_today(today)).addDays(1)); }

bool can_plan(std::string_view day, const std::string& today) {
    const std::string d = iso(day);
    return date_of(d).isValid() && d > day_or_today(today);
}

bool is_planned_ahead(const json& day) {
    if (!day.is_object()) return false;
    const std::string made = date_of_stamp(day.value("created_at", json()));
    const std::string date = trim(text_of(day.value("date", json())));
    if (made.empty() || date.empty()) return false;
    // ISO dates compare in time order as text.
    return made < date;
}

// Only the two fields it reads: the whole record's dictionary form, tasks and
// all, would be built for every day of a calendar redraw.
bool is_planned_ahead(const DailyMission& day) {
    return is_planned_ahead(json{{"date", day.date}, {"created_at", day.created_at}});
}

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

// --- Plans

std::optional<DailyMission> set_plan_mission(MissionStore& store, std::string_view day, const std::string& text,
                                             const std::string& today) {
    const std::string d = iso(day);
    if (!can_plan(d, today)) return std::nullopt;
    const std::string line = cut_chars(collapse_white(text), PLAN_MISSION_CHARS);
    std::optional<DailyMission> record = store.mission_for(d);
    if (line.empty() && (!record || record->tasks.empty())) {
        // An empty line on a day with nothing else leaves no empty plan.
        if (record) store.remove_day(d);
        return std::nullopt;
    }
    DailyMission m = record ? std::move(*record) : new_day(d);
    m.main_goal = line;
    m.no_goal_day = line.empty();
    return store.set_mission(std::move(m));
}

std::optional<Task> add_plan_task(MissionStore& store, std::string_view day, const std::string& title,
                                  const std::string& goal_id, const std::string& today) {
    const std::string d = iso(day);
    if (!open_for_tasks(d, day_or_today(today))) return std::nullopt;
    const std::string words = cut_chars(collapse_white(title), PLAN_TASK_CHARS);
    if (words.empty()) return std::nullopt;
    Task task;
    task.title = words;
    task.goal_id = goal_id;
    task.status = "pending";
    task.mission_date = d;

    std::optional<DailyMission> stored;
    if (const auto record = store.mission_for(d)) {
        if (task_already_present(&*record, words, goal_id)) return std::nullopt;
        bool refused = false;
        stored = store.update(d, [&](DailyMission& m) {
            // Looked at again under the store's lock: sync may have written.
            refused = task_already_present(&m, words, goal_id);
            if (!refused) m.tasks.push_back(task);
        });
        if (refused) return std::nullopt;
    }
    if (!stored) {
        DailyMission m = new_day(d);
        m.tasks.push_back(task);
        stored = store.set_mission(std::move(m));
    }
    for (const Task& t : stored->tasks)
        if (t.id == task.id) return t;
    return std::nullopt;
}

bool rename_plan_task(MissionStore& store, std::string_view day, const std::string& task_id,
                      const std::string& title, const std::string& today) {
    const std::string d = iso(day);
    if (!can_plan(d, today)) return false;
    const std::string words = cut_chars(collapse_white(title), PLAN_TASK_CHARS);
    if (words.empty()) return false;
    const auto record = store.mission_for(d);
    if (!record) return false;
    const Task* target = nullptr;
    for (const Task& t : record->tasks) {
        if (t.id == task_id) target = &t;
        else if (same_words(t.title, words)) return false;
    }
    if (!target) return false;
    if (target->title == words) return true;
    bool found = false;
    store.update(d, [&](DailyMission& m) {
        for (Task& t : m.tasks)
            if (t.id == task_id) {
                t.title = words;
                found = true;
            }
    });
    return found;
}

bool remove_plan_task(MissionStore& store, std::string_view day, const std::string& task_id,
                      const std::string& today) {
    const std::string d = iso(day);
    if (!can_plan(d, today)) return false;
    const auto record = store.mission_for(d);
    if (!record) return false;
    std::vector<Task> left;
    bool found = false;
    for (const Task& t : record->tasks) {
        if (t.id == task_id) found = true;
        else left.push_back(t);
    }
    if (!found) return false;
    if (left.empty() && trim(record->main_goal).empty()) {
        store.remove_day(d);  // no empty plan stays behind
        return true;
    }
    store.update(d, [&](DailyMission& m) {
        std::erase_if(m.tasks, [&](const Task& t) { return t.id == task_id; });
    });
    return true;
}

std::optional<json> clear_plan(MissionStore& store, std::string_view day, const std::string& today) {
    const std::string d = iso(day);
    if (!can_plan(d, today)) return std::nullopt;
    const auto record = store.mission_for(d);
    if (!record) return std::nullopt;
    json snapshot = record->to_json();
    store.remove_day(d);
    return snapshot;
}

std::pair<std::optional<Goal>, std::optional<Task>> put_step_on_day(GoalStore* goals, MissionStore& missions,
                                                                    const std::string& goal_id,
                                                                    const std::string& step, std::string_view day,
                                                                    const std::string& today) {
    const std::pair<std::optional<Goal>, std::optional<Task>> refused;
    const std::string words = cut_chars(collapse_white(step), PLAN_STEP_CHARS);
    const std::string d = iso(day);
    if (!goals || !goals->get(goal_id) || words.empty() || !open_for_tasks(d, day_or_today(today))) return refused;
    if (const auto record = missions.mission_for(d))
        for (const Task& t : record->tasks)
            if (same_words(t.title, words)) return refused;
    NewGoal more;
    more.horizon = "day";
    more.parent_id = goal_id;
    more.target_date = d;
    const Goal child = goals->add(words, more);
    auto task = add_plan_task(missions, d, words, child.id, today);
    if (!task) {
        goals->remove(child.id);  // a refused step leaves no step goal
        return refused;
    }
    return {child, std::move(task)};
}

std::string horizon_for(std::string_view target, const std::string& today) {
    const QDate when = date_of(iso(target));
    const QDate from = date_of(day_or_today(today));
    if (!when.isValid() || !from.isValid()) return "month";
    const qint64 days = from.daysTo(when);
    if (days <= 1) return "day";
    if (days <= 7) return "week";
    if (days <= 31) return "month";
    if (days <= 92) return "quarter";
    if (days <= 183) return "half_year";
    return "year";
}

// --- Reminders and alarms on a day

std::optional<double> at(std::string_view day, long long hh, long long mm) {
    const QDate d = date_of(iso(day));
    if (!d.isValid()) return std::nullopt;
    const QTime t(static_cast<int>(floor_mod(hh, 24)), static_cast<int>(floor_mod(mm, 60)));
    const QDateTime local(d, t, Qt::LocalTime);
    // A time the clocks skip on that day is no moment at all.
    if (!local.isValid() || local.time() != t) return std::nullopt;
    return static_cast<double>(local.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<double> reminder_fire_at(std::string_view day, long long hh, long long mm, std::string_view repeat) {
    const auto moment = at(day, hh, mm);
    if (!moment) return std::nullopt;
    const std::set<int> days = parse_repeat_days(repeat);
    if (days.empty()) return moment;
    const double first = next_repeat_fire(*moment, days, *moment - 1.0);
    return first > 0 ? first : *moment;
}

std::optional<Reminder> add_reminder_on(ReminderStore* store, std::string_view day, const std::string& text,
                                        long long hh, long long mm, std::string_view repeat, double now) {
    if (!store) return std::nullopt;
    const std::string words = collapse_white(text);
    if (words.empty()) return std::nullopt;
    const std::string rule = to_lower_ascii(trim(repeat));
    if (std::none_of(REMINDER_REPEATS.begin(), REMINDER_REPEATS.end(),
                     [&](const ReminderRepeat& r) { return rule == r.value; }))
        return std::nullopt;
    const auto first = reminder_fire_at(day, hh, mm, rule);
    // The current minute counts as gone.
    if (!first || *first <= now_or(now)) return std::nullopt;
    NewReminder fields;
    fields.content = words;
    fields.fire_at = *first;
    fields.source = "manual";
    fields.repeat = rule;
    return store->add(fields);
}

std::optional<Reminder> find_reminder(const ReminderStore* store, std::string_view reminder_id) {
    if (!store) return std::nullopt;
    return store->get(reminder_id);
}

std::optional<Reminder> move_reminder(ReminderStore* store, std::string_view reminder_id, std::string_view day,
                                      long long hh, long long mm, const std::optional<std::string>& text,
                                      double now) {
    const auto found = find_reminder(store, reminder_id);
    if (!found || !found->waiting()) return std::nullopt;
    const double t_now = now_or(now);
    std::optional<double> moment;
    const std::set<int> days = parse_repeat_days(found->repeat);
    if (days.empty()) {
        moment = at(day, hh, mm);
    } else {
        // Its weekdays stay; the new time counts from its next going-off.
        const QDate stored_day = local_from_epoch(found->fire_at).date();
        const QDate today = local_from_epoch(t_now).date();
        const QDate base = stored_day.isValid() && stored_day > today ? stored_day : today;
        if (const auto base_at = at(iso(base), hh, mm)) {
            const double next = next_repeat_fire(*base_at, days, std::max(t_now, *base_at - 1.0));
            if (next > 0) moment = next;
        }
    }
    if (!moment || *moment <= t_now) return std::nullopt;
    std::optional<std::string> words;
    if (text) {
        words = collapse_white(*text);
        if (words->empty()) return std::nullopt;
    }
    return store->update(reminder_id, words, *moment);
}

std::optional<Reminder> delete_reminder(ReminderStore* store, std::string_view reminder_id) {
    auto copy = find_reminder(store, reminder_id);
    if (copy) store->remove(reminder_id);
    return copy;
}

std::optional<json> add_alarm_on(ClockEngine* engine, std::string_view day, const std::string& label, long long hh,
                                 long long mm, double now) {
    if (!engine) return std::nullopt;
    const auto moment = at(day, hh, mm);
    if (!moment || *moment < minute_start(now_or(now))) return std::nullopt;
    return engine->add_alarm(label, hh, mm, false, DEFAULT_ALARM_TONE, 0, iso(day));
}

std::optional<json> move_alarm(ClockEngine* engine, const std::string& alarm_id, long long hh, long long mm,
                               const std::optional<std::string>& label, double now) {
    if (!engine) return std::nullopt;
    const json* alarm = find_alarm(*engine, alarm_id);
    if (!alarm) return std::nullopt;
    const std::string on = trim(text_of(alarm->value("on", json())));
    if (!on.empty() && !flag_set(*alarm, "repeat")) {
        const auto moment = at(on, hh, mm);
        if (!moment || *moment < minute_start(now_or(now))) return std::nullopt;
    }
    return engine->update_alarm(alarm_id, label, hh, mm);
}

std::optional<json> remove_alarm(ClockEngine* engine, const std::string& alarm_id) {
    if (!engine) return std::nullopt;
    const json* alarm = find_alarm(*engine, alarm_id);
    if (!alarm) return std::nullopt;
    json copy = *alarm;
    engine->remove_alarm(alarm_id);
    return copy;
}

}  // namespace orvane
