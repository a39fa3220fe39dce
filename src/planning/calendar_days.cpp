#include "planning/calendar_days.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/goal_reads.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/task_log_reads.h"
#include "data/time_blocks.h"
#include "monitor/block_categories.h"
#include "monitor/rules.h"
#include "planning/text_reads.h"

namespace orvane::planning {

namespace {

// English month names: the calendar's words do not follow the locale.
constexpr std::array<const char*, 12> MONTH_NAMES = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};

// The rows of rules that can have hours or days of their own, in order.
struct RuleRow {
    const char* section;
    const char* list_key;
    const char* windows_key;
    const char* verb;
};
constexpr std::array<RuleRow, 4> RULE_ROWS{{{"apps", "blocked", "block_windows", "blocked"},
                                            {"websites", "blocked", "block_windows", "blocked"},
                                            {"apps", "moderated", "moderate_windows", "limited"},
                                            {"categories", "blocked", "block_windows", "blocked"}}};

constexpr std::size_t CHIP_NAME_CHARS = 60;

const json& null_json() {
    static const json none;
    return none;
}

// The value at a key path of a tree; null as soon as a level is missing or
// not a mapping.
const json& at_path(const json& tree, std::initializer_list<const char*> keys) {
    const json* cur = &tree;
    for (const char* k : keys) {
        if (!cur->is_object()) return null_json();
        const auto it = cur->find(k);
        if (it == cur->end()) return null_json();
        cur = &*it;
    }
    return *cur;
}

std::string string_or_empty(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// The weekday of a day, 0 Monday .. 6 Sunday; -1 when it does not read.
int weekday_of(std::string_view day) {
    const QDate d = date_of(day);
    return d.isValid() ? d.dayOfWeek() - 1 : -1;
}

std::string today_or(const std::string& today) { return today.empty() ? today_str() : iso(today); }

bool explicitly_off(const json& rec) {
    const auto it = rec.find("enabled");
    return it != rec.end() && it->is_boolean() && !it->get<bool>();
}

bool explicitly_on(const json& rec) {
    const auto it = rec.find("enabled");
    return it != rec.end() && it->is_boolean() && it->get<bool>();
}

// A flag as the clock engine reads it.
bool flag_set(const json& rec, const char* key) {
    const auto it = rec.find(key);
    if (it == rec.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->is_null();
}

std::optional<long long> whole_number(const json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
    }
    return std::nullopt;
}

// The span of two raw times: "9:00 to 17:00" when both read and differ.
std::string span(const json& a, const json& b) {
    const std::string from = clock(a);
    const std::string to = clock(b);
    if (from.empty() || to.empty() || from == to) return {};
    return from + " to " + to;
}

const json& value_or(const json& rec, const char* key, const json& def) {
    const auto it = rec.find(key);
    return it == rec.end() || it->is_null() ? def : *it;
}

// --- Schedules

std::string schedule_name(const json& s) {
    std::string name = collapse_white(string_or_empty(value_or(s, "name", null_json())));
    if (name.empty()) name = "Schedule";
    return cut_chars(name, CHIP_NAME_CHARS);
}

const json& start_time_of(const json& s) {
    static const json def = "00:00";
    return value_or(s, "start_time", def);
}

const json& end_time_of(const json& s) {
    static const json def = "23:59";
    return value_or(s, "end_time", def);
}

// A schedule read once: the weekdays it is in force on, its chip and its
// item.  A schedule is in force on the weekdays its `days` list names in
// full (trimmed, any case); an empty list names none.
struct ScheduleRule {
    std::set<int> weekdays;
    DayChip chip;
    DayItem item;
    bool weekly = false;  // its raw days give words: it belongs in the week's list
};

std::vector<ScheduleRule> schedule_rules(const json& config) {
    std::vector<ScheduleRule> out;
    const json& list = at_path(config, {"schedules"});
    if (!list.is_array()) return out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& s = list[i];
        if (!s.is_object() || explicitly_off(s)) continue;
        ScheduleRule rule;
        const json& days = value_or(s, "days", null_json());
        if (days.is_array())
            for (const json& d : days) {
                if (!d.is_string()) continue;
                const std::string name = to_lower_ascii(trim(d.get<std::string>()));
                for (int w = 0; w < 7; ++w)
                    if (name == DAY_NAMES[static_cast<std::size_t>(w)]) rule.weekdays.insert(w);
            }
        const std::string name = schedule_name(s);
        rule.chip = {trim(name + " " + span(start_time_of(s), end_time_of(s))), KIND_SCHEDULE, false};
        DayItem& item = rule.item;
        item.kind = KIND_SCHEDULE;
        const json& id = value_or(s, "id", null_json());
        item.id = id.is_string() && !id.get<std::string>().empty() ? id.get<std::string>()
                  : id.is_number()                               ? id.dump()
                                                                 : "schedule-" + std::to_string(i);
        item.text = name;
        item.start = clock_minute(start_time_of(s));
        item.end = clock_minute(end_time_of(s));
        item.repeat = days_text(days);
        rule.weekly = !item.repeat.empty();
        out.push_back(std::move(rule));
    }
    return out;
}

// --- Rule windows

std::string rule_display_name(std::string_view section, const std::string& name) {
    if (section == "categories") {
        if (const auto* c = block_categories::find(name)) return c->label;
        QString words = QString::fromStdString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
        if (!words.isEmpty()) words[0] = words[0].toUpper();
        return words.toStdString();
    }
    if (section == "apps") return app_names::shown_name(name);
    return name;
}

// A window read once: whether it is on, the date it is pinned to and the
// weekdays it names.
struct WindowDays {
    bool enabled = false;
    std::string pinned;  // the `on` date as written, trimmed; empty: none
    bool pinned_valid = false;
    std::set<int> weekdays;  // the valid names of `days`

    bool runs_on(const std::string& day, int weekday) const {
        if (!enabled) return false;
        if (!pinned.empty()) return pinned_valid && pinned == day;
        return weekdays.empty() || weekdays.count(weekday) > 0;
    }
};

WindowDays window_days(const json& window) {
    WindowDays w;
    if (!window.is_object()) return w;
    w.enabled = explicitly_on(window);
    const json& on = value_or(window, "on", null_json());
    if (!on.is_null()) {
        // A value of another kind is a pin that names no date.
        w.pinned = on.is_string() ? trim(on.get<std::string>()) : std::string("?");
        w.pinned_valid = !w.pinned.empty() && date_of(w.pinned).isValid();
    }
    const json& days = value_or(window, "days", null_json());
    if (days.is_array())
        for (const json& d : days) {
            if (!d.is_string()) continue;
            const std::string name = to_lower_ascii(trim(d.get<std::string>()));
            for (int i = 0; i < 7; ++i)
                if (name == DAY_NAMES[static_cast<std::size_t>(i)]) w.weekdays.insert(i);
        }
    return w;
}

// A listed rule with a window that is a mapping, read once: when it runs,
// its chip and its item.
struct WindowRule {
    WindowDays days;
    DayChip chip;
    DayItem item;
};

// Over the rule table, in its order; a row whose window map is not a
// mapping is skipped whole, and a rule without a window applies around the
// clock and has none.
std::vector<WindowRule> window_rules(const json& config) {
    std::vector<WindowRule> out;
    for (const RuleRow& row : RULE_ROWS) {
        const json& windows = at_path(config, {row.section, row.windows_key});
        if (!windows.is_object()) continue;
        const json& names = at_path(config, {row.section, row.list_key});
        if (!names.is_array()) continue;
        for (const json& n : names) {
            if (!n.is_string()) continue;
            const std::string name = trim(n.get<std::string>());
            if (name.empty()) continue;
            // Found as the monitor finds it, so a chip shows exactly the
            // hours that are enforced.
            const json window = rules::window_for(windows, name);
            if (!window.is_object()) continue;
            WindowRule rule;
            rule.days = window_days(window);
            const std::string what = rule_display_name(row.section, name) + " " + row.verb;
            const json& from = value_or(window, "start", null_json());
            const json& to = value_or(window, "end", null_json());
            rule.chip = {trim(what + " " + span(from, to)), KIND_RULE, !rule.days.pinned.empty()};
            DayItem& item = rule.item;
            item.kind = KIND_RULE;
            item.id = std::string(row.section) + ":" + name;
            item.text = what;
            item.start = clock_minute(from);
            item.end = clock_minute(to);
            if (rule.days.pinned.empty()) {
                const std::string words = days_text(rule.days.weekdays);
                item.repeat = words.empty() ? "every day" : words;
            }
            out.push_back(std::move(rule));
        }
    }
    return out;
}

// What the configuration puts on days, read once per call.
struct RuleSet {
    std::vector<ScheduleRule> schedules;
    std::vector<WindowRule> windows;

    explicit RuleSet(const json& config) : schedules(schedule_rules(config)), windows(window_rules(config)) {}

    void chips(std::vector<DayChip>& out, const std::string& day, int weekday) const {
        for (const ScheduleRule& s : schedules)
            if (s.weekdays.count(weekday)) out.push_back(s.chip);
        for (const WindowRule& w : windows)
            if (w.days.runs_on(day, weekday)) out.push_back(w.chip);
    }
    void schedule_items(std::vector<DayItem>& out, int weekday) const {
        for (const ScheduleRule& s : schedules)
            if (s.weekdays.count(weekday)) out.push_back(s.item);
    }
    void rule_items(std::vector<DayItem>& out, const std::string& day, int weekday) const {
        for (const WindowRule& w : windows)
            if (w.days.runs_on(day, weekday)) out.push_back(w.item);
    }
};

// --- Reminders

// A local date and minute of an epoch stamp; nothing for a stamp that is
// not set or not a local time.
struct LocalMoment {
    std::string day;
    int minute = -1;
};
std::optional<LocalMoment> local_moment(double t) {
    if (!(t > 0) || !std::isfinite(t)) return std::nullopt;
    const QDateTime local = local_from_epoch(t);
    if (!local.isValid()) return std::nullopt;
    return LocalMoment{iso(local.date()), local.time().hour() * 60 + local.time().minute()};
}

// One reminder read once for every day asked about.
struct ReminderView {
    const Reminder* r = nullptr;
    std::string text;
    std::string repeat_words;
    std::optional<LocalMoment> fixed;  // fired or dismissed: the one day it shows on
    std::string fixed_state;
    std::optional<LocalMoment> first;  // waiting: its next going-off
    std::set<int> days;                // waiting: its repeat days
    int repeat_minute = -1;            // waiting: the time of day it repeats at
    std::string snooze_day;            // snoozed: the day of snoozed_until
};

std::vector<ReminderView> view_reminders(const std::vector<Reminder>& all, const std::string& today) {
    std::vector<ReminderView> out;
    out.reserve(all.size());
    for (const Reminder& r : all) {
        ReminderView v;
        v.r = &r;
        v.text = collapse_white(r.content);
        if (v.text.empty()) continue;
        if (r.status == REMINDER_FIRED) {
            if (!r.times_readable()) continue;
            v.fixed = local_moment(r.fired_at != 0.0 ? r.fired_at : r.fire_at);
            v.fixed_state = ITEM_WENT_OFF;
        } else if (r.status == REMINDER_DISMISSED) {
            if (!r.times_readable()) continue;
            v.fixed = local_moment(r.fire_at);
            if (v.fixed && v.fixed->day > today) v.fixed.reset();
            v.fixed_state = ITEM_DISMISSED;
        } else {
            if (!r.waiting() || !r.times_readable()) continue;
            v.first = local_moment(r.status == REMINDER_SNOOZED ? r.snoozed_until : r.fire_at);
            if (!v.first) continue;
            v.days = parse_repeat_days(r.repeat);
            v.repeat_words = days_text(v.days);
            if (!v.days.empty()) {
                const auto base = r.fire_at > 0 ? local_moment(r.fire_at) : v.first;
                v.repeat_minute = base ? base->minute : v.first->minute;
            }
            if (r.status == REMINDER_SNOOZED)
                if (const auto s = local_moment(r.snoozed_until)) v.snooze_day = s->day;
        }
        if (!v.fixed && !v.first) continue;
        out.push_back(std::move(v));
    }
    return out;
}

void reminder_items_into(std::vector<DayItem>& out, const std::vector<ReminderView>& views, const std::string& day,
                         int weekday, const std::string& today, double now) {
    for (const ReminderView& v : views) {
        DayItem item;
        item.kind = KIND_REMINDER;
        item.id = v.r->id;
        item.text = v.text;
        if (v.fixed) {
            if (v.fixed->day != day) continue;
            item.start = v.fixed->minute;
            item.state = v.fixed_state;
            out.push_back(std::move(item));
            continue;
        }
        if (day != v.first->day) {
            if (day < v.first->day || v.days.empty() || !v.days.count(weekday)) continue;
            // A repeating reminder leaves no trace on days gone by.
            if (day < today) continue;
            if (day > today) {
                // After its first going-off it goes off on each of its
                // weekdays at its time of day (goes_off_on); a later day's
                // moment is still to come, so its local minute is all that
                // is needed, without a trip through the time zone.
                item.start = v.repeat_minute;
                item.repeat = v.repeat_words;
                out.push_back(std::move(item));
                continue;
            }
        }
        const auto moment = goes_off_on(*v.r, day);
        if (!moment) continue;
        const auto at = local_moment(*moment);
        if (!at) continue;
        item.start = at->minute;
        if (*moment <= now) item.state = ITEM_WAITING;
        else if (v.r->status == REMINDER_SNOOZED && v.snooze_day == day) item.state = ITEM_SNOOZED;
        item.repeat = v.repeat_words;
        out.push_back(std::move(item));
    }
}

std::vector<Reminder> read_reminders(const ReminderStore* store) {
    if (!store) return {};
    try {
        return store->all();
    } catch (const std::exception&) {
        log_caught("day summaries: reminders read");
        return {};
    }
}

// --- Alarms

std::string alarm_text(const json& alarm) {
    std::string words = collapse_white(string_or_empty(value_or(alarm, "label", null_json())));
    return words.empty() ? std::string("Alarm") : words;
}

std::string alarm_id(const json& alarm) {
    const json& id = value_or(alarm, "id", null_json());
    return id.is_string() ? id.get<std::string>() : id.is_null() ? std::string() : id.dump();
}

const char* item_state_of(const std::string& engine_state) {
    if (engine_state == RANG) return ITEM_WENT_OFF;
    if (engine_state == MISSED) return ITEM_MISSED;
    if (engine_state == PASSED) return ITEM_PASSED;
    if (engine_state == SNOOZED) return ITEM_SNOOZED;
    return ITEM_COMING;
}

// --- Goals

struct GoalIndex {
    std::vector<json> goals;
    std::unordered_map<std::string, std::size_t> by_id;
    bool read = false;
};

GoalIndex index_goals(const GoalReader* store) {
    GoalIndex g;
    if (!store) return g;
    try {
        g.goals = store->all();
        g.read = true;
    } catch (const std::exception&) {
        log_caught("day summaries: goals read");
        g.goals.clear();
        return g;
    }
    for (std::size_t i = 0; i < g.goals.size(); ++i)
        if (g.goals[i].is_object()) g.by_id.emplace(string_or_empty(value_or(g.goals[i], "id", null_json())), i);
    return g;
}

const json* goal_by_id(const GoalIndex& g, const std::string& id) {
    if (id.empty()) return nullptr;
    const auto it = g.by_id.find(id);
    return it == g.by_id.end() ? nullptr : &g.goals[it->second];
}

const json* parent_of(const GoalIndex& g, const json& goal) {
    return goal_by_id(g, string_or_empty(value_or(goal, "parent_id", null_json())));
}

// What goal a task is for: its goal's parent when there is one (the task is
// a step of it), else its goal.
std::string goal_words(const GoalIndex& g, const std::string& goal_id) {
    const json* goal = goal_by_id(g, goal_id);
    if (!goal) return {};
    if (const json* parent = parent_of(g, *goal)) return string_or_empty(value_or(*parent, "title", null_json()));
    return string_or_empty(value_or(*goal, "title", null_json()));
}

std::vector<DayGoal> goals_due(const GoalIndex& g, const std::string& day, const std::set<std::string>& skip) {
    std::vector<DayGoal> out;
    for (const json& goal : g.goals) {
        if (!goal.is_object()) continue;
        if (cut_chars(string_or_empty(value_or(goal, "target_date", null_json())), 10) != day) continue;
        DayGoal d;
        d.id = string_or_empty(value_or(goal, "id", null_json()));
        if (skip.count(d.id)) continue;
        d.title = string_or_empty(value_or(goal, "title", null_json()));
        d.done = string_or_empty(value_or(goal, "status", null_json())) == "completed";
        if (const json* parent = parent_of(g, goal))
            d.parent_title = string_or_empty(value_or(*parent, "title", null_json()));
        out.push_back(std::move(d));
    }
    std::stable_sort(out.begin(), out.end(), [](const DayGoal& a, const DayGoal& b) {
        if (a.done != b.done) return !a.done;
        return QString::fromStdString(a.title).compare(QString::fromStdString(b.title), Qt::CaseInsensitive) < 0;
    });
    return out;
}

// --- Tasks

const char* task_state(const std::string& status, const std::string& day, const std::string& today) {
    const std::string s = to_lower_ascii(trim(status));
    if (s == "completed" || s == "done") return TASK_DONE;
    if (day > today) return TASK_PLANNED;
    if (day == today) return s == "skipped" ? TASK_NOT_DONE : TASK_OPEN;
    return TASK_NOT_DONE;
}

// The log's rows of the given days only (all days without a set).
std::optional<LogIndex> log_index_of(const TaskLogReader* task_log, const std::set<std::string>* only);

// --- One call's reading of every source

struct Reading {
    std::string today;
    QDateTime now;  // on today's date
    double now_epoch = 0.0;
    const DaySources* src = nullptr;
    std::optional<RuleSet> rules;
    std::vector<Reminder> reminders;
    std::vector<ReminderView> reminder_views;
    GoalIndex goals;
    std::optional<LogIndex> log;
};

void read_sources(Reading& r, const DaySources& src, const std::vector<std::string>& days) {
    r.src = &src;
    r.today = today_or(src.today);
    QDateTime now = src.now ? *src.now : local_now();
    const QDate today = date_of(r.today);
    // States are decided as if now's time of day were on today's date.
    if (today.isValid() && now.date() != today) now = QDateTime(today, now.time(), Qt::LocalTime);
    r.now = now;
    r.now_epoch = epoch_of(now);
    json config;
    if (src.config) {
        try {
            config = rule_config(*src.config);
        } catch (const std::exception&) {
            log_caught("day summaries: configuration read");
        }
    }
    r.rules.emplace(config);
    r.reminders = read_reminders(src.reminder_store);
    r.reminder_views = view_reminders(r.reminders, iso(now.date()));
    r.goals = index_goals(src.goal_store);
    // Only days gone by show the log's rows: index those alone.
    std::set<std::string> past;
    for (const std::string& d : days)
        if (d < r.today) past.insert(d);
    if (!past.empty()) r.log = log_index_of(src.task_log, &past);
}

std::vector<DayItem> timed_of(const Reading& r, const std::string& day, int weekday) {
    std::vector<DayItem> out;
    const std::string today = iso(r.now.date());
    reminder_items_into(out, r.reminder_views, day, weekday, today, r.now_epoch);
    if (r.src->alarms) {
        std::vector<DayItem> alarms = alarm_items(*r.src->alarms, day, r.now);
        out.insert(out.end(), std::make_move_iterator(alarms.begin()), std::make_move_iterator(alarms.end()));
    }
    if (day >= today) {
        r.rules->schedule_items(out, weekday);
        r.rules->rule_items(out, day, weekday);
    }
    return sort_timed(std::move(out));
}

DaySummary summarize(const Reading& r, const std::string& day) {
    if (!date_of(day).isValid()) throw std::invalid_argument("not a day: " + day);
    const DaySources& src = *r.src;
    DaySummary s;
    s.date = day;
    s.is_today = day == r.today;
    s.is_past = day < r.today;
    s.is_future = day > r.today;

    std::optional<DailyMission> record;
    if (src.mission_store) {
        try {
            record = src.mission_store->mission_for(day);
        } catch (const std::exception&) {
            log_caught("day summaries: day read");
        }
    }
    if (record) {
        s.mission = trim(record->main_goal);
        s.why = trim(record->why);
        s.planned_ahead = is_planned_ahead(*record);
    }

    std::vector<LogRow> rows;
    const std::vector<LogRow>* logged = nullptr;
    if (s.is_past && r.log) {
        const auto it = r.log->find(day);
        if (it != r.log->end()) logged = &it->second;
    }
    if (logged) {
        rows = *logged;
        std::set<std::string> seen;
        for (const LogRow& row : rows) seen.insert(row.id);
        if (record)
            for (const Task& t : record->tasks)
                if (!seen.count(t.id)) rows.push_back({t.id, t.title, t.status, t.goal_id});
    } else if (record) {
        for (const Task& t : record->tasks) rows.push_back({t.id, t.title, t.status, t.goal_id});
    }
    if (s.is_past && record)
        for (LogRow& row : rows)
            if (row.goal_id.empty())
                for (const Task& t : record->tasks)
                    if (t.id == row.id) row.goal_id = t.goal_id;

    std::set<std::string> goal_ids;
    for (const LogRow& row : rows) {
        if (trim(row.title).empty()) continue;
        s.tasks.push_back({row.id, row.title, task_state(row.status, day, r.today), row.goal_id,
                           goal_words(r.goals, row.goal_id)});
        if (!row.goal_id.empty()) goal_ids.insert(row.goal_id);
    }

    if (!s.is_future && src.mission_store) {
        try {
            s.focused_minutes = std::llround(src.mission_store->get_stats(day).focused_minutes);
        } catch (const std::exception&) {
            log_caught("day summaries: statistics read");
            s.focused_minutes = 0;
        }
    }

    s.goals = goals_due(r.goals, day, goal_ids);
    const int weekday = weekday_of(day);
    r.rules->chips(s.chips, day, weekday);
    s.rhythm = rhythm_lines(src.rhythm_report, day, r.today);
    if (!s.is_past) s.best_day = best_day_line(src.rhythm_report, day);
    s.timed = timed_of(r, day, weekday);
    auto [blocks, state] = blocks_on(src.config, day, r.today);
    s.blocks = std::move(blocks);
    s.blocks_state = std::move(state);
    if (s.blocks_state == BLOCKS_PLANNED && src.config) s.blocks_start = start_at(*src.config, day);
    return s;
}

}  // namespace

// ------------------------------------------------------------------ records

std::string DayItem::time_text() const {
    if (start < 0) return {};
    if (end >= 0 && end != start) return minutes_clock(start) + " to " + minutes_clock(end);
    return minutes_clock(start);
}

int DaySummary::weekday() const { return weekday_of(date); }

int DaySummary::done_count() const {
    return static_cast<int>(std::count_if(tasks.begin(), tasks.end(), [](const DayTask& t) { return t.state == TASK_DONE; }));
}

bool DaySummary::has_plan() const { return !mission.empty() || !tasks.empty(); }

std::vector<DayItem> DaySummary::one_offs() const {
    std::vector<DayItem> out;
    for (const DayItem& i : timed)
        if (!i.weekly()) out.push_back(i);
    return out;
}

std::vector<DayChip> DaySummary::once_chips() const {
    std::vector<DayChip> out;
    for (const DayChip& c : chips)
        if (c.once) out.push_back(c);
    return out;
}

// ------------------------------------------------------------------ summaries

DaySummary summarize_day(std::string_view day, const DaySources& sources) {
    return summarize_days({iso(day)}, sources).front();
}

std::vector<DaySummary> summarize_days(const std::vector<std::string>& days, const DaySources& sources) {
    std::vector<std::string> wanted;
    wanted.reserve(days.size());
    for (const std::string& d : days) wanted.push_back(iso(d));
    Reading r;
    read_sources(r, sources, wanted);
    std::vector<DaySummary> out;
    out.reserve(wanted.size());
    for (const std::string& d : wanted) out.push_back(summarize(r, d));
    return out;
}

json rule_config(const ConfigManager& config) {
    json out = json::object();
    for (const char* key : {"schedules", "apps", "websites", "categories"}) out[key] = config.get({key}, json());
    return out;
}

// ------------------------------------------------------------------ timed items

std::vector<DayItem> weekly_items(const json& config, const ReminderStore* reminder_store, const json& alarms) {
    std::vector<DayItem> out;
    const RuleSet rules(config);
    for (const ScheduleRule& s : rules.schedules)
        if (s.weekly) out.push_back(s.item);
    for (const WindowRule& w : rules.windows)
        if (w.days.enabled && w.days.pinned.empty()) out.push_back(w.item);
    if (alarms.is_array())
        for (const json& a : alarms) {
            if (!a.is_object() || !explicitly_on(a) || !flag_set(a, "repeat")) continue;
            const auto hh = whole_number(value_or(a, "hh", null_json()));
            const auto mm = whole_number(value_or(a, "mm", null_json()));
            if (!hh || !mm) continue;
            DayItem item;
            item.kind = KIND_ALARM;
            item.id = alarm_id(a);
            item.text = alarm_text(a);
            item.start = static_cast<int>(*hh * 60 + *mm);
            item.repeat = "every day";
            out.push_back(std::move(item));
        }
    for (const Reminder& r : read_reminders(reminder_store)) {
        const std::string words = reminder_repeat_text(r.repeat);
        const std::string text = collapse_white(r.content);
        if (words.empty() || text.empty() || !r.waiting()) continue;
        DayItem item;
        item.kind = KIND_REMINDER;
        item.id = r.id;
        item.text = text;
        if (r.times_readable())
            if (const auto at = local_moment(r.fire_at)) item.start = at->minute;
        item.repeat = words;
        out.push_back(std::move(item));
    }
    return sort_timed(std::move(out));
}

std::vector<DayItem> timed_items(std::string_view day, const ReminderStore* reminder_store, const json& alarms,
                                 const json& config, const QDateTime& now) {
    DaySources src;
    src.today = iso(now.date());
    src.now = now;
    src.reminder_store = reminder_store;
    src.alarms = &alarms;
    Reading r;
    read_sources(r, src, {});
    r.rules.emplace(config);
    const std::string d = iso(day);
    return timed_of(r, d, weekday_of(d));
}

std::vector<DayItem> reminder_items(const ReminderStore* store, std::string_view day, const QDateTime& now) {
    std::vector<DayItem> out;
    const std::vector<Reminder> all = read_reminders(store);
    const std::string today = iso(now.date());
    const std::string d = iso(day);
    reminder_items_into(out, view_reminders(all, today), d, weekday_of(d), today, epoch_of(now));
    return out;
}

std::vector<DayItem> alarm_items(const json& alarms, std::string_view day, const QDateTime& now) {
    std::vector<DayItem> out;
    if (!alarms.is_array()) return out;
    const std::string d = iso(day);
    for (const json& a : alarms) {
        if (!a.is_object()) continue;
        const auto on_day = alarm_on_day(a, d, now);
        if (!on_day) continue;
        DayItem item;
        item.kind = KIND_ALARM;
        item.id = alarm_id(a);
        item.text = alarm_text(a);
        item.start = on_day->minute;
        item.state = item_state_of(on_day->state);
        if (flag_set(a, "repeat")) item.repeat = "every day";
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<DayItem> schedule_items(const json& config, std::string_view day) {
    std::vector<DayItem> out;
    RuleSet(config).schedule_items(out, weekday_of(iso(day)));
    return out;
}

std::vector<DayItem> rule_items(const json& config, std::string_view day) {
    std::vector<DayItem> out;
    const std::string d = iso(day);
    RuleSet(config).rule_items(out, d, weekday_of(d));
    return out;
}

std::vector<DayChip> schedule_chips(const json& config, std::string_view day) {
    std::vector<DayChip> out;
    const int weekday = weekday_of(iso(day));
    for (const ScheduleRule& s : schedule_rules(config))
        if (s.weekdays.count(weekday)) out.push_back(s.chip);
    return out;
}

std::vector<DayChip> rule_chips(const json& config, std::string_view day) {
    std::vector<DayChip> out;
    const std::string d = iso(day);
    const int weekday = weekday_of(d);
    for (const WindowRule& w : window_rules(config))
        if (w.days.runs_on(d, weekday)) out.push_back(w.chip);
    return out;
}

bool window_runs_on(const json& window, std::string_view day) {
    const std::string d = iso(day);
    return window_days(window).runs_on(d, weekday_of(d));
}

std::vector<DayItem> sort_timed(std::vector<DayItem> items) {
    const auto kind_rank = [](const std::string& kind) {
        if (kind == KIND_ALARM) return 0;
        if (kind == KIND_REMINDER) return 1;
        if (kind == KIND_SCHEDULE) return 2;
        if (kind == KIND_RULE) return 3;
        return 9;
    };
    struct Keyed {
        int start, rank;
        QString text;
        DayItem item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (DayItem& i : items) {
        const int start = i.start < 0 ? INT_MAX : i.start;
        const int rank = kind_rank(i.kind);
        QString text = QString::fromStdString(i.text).toLower();
        keyed.push_back({start, rank, std::move(text), std::move(i)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.text < b.text;
    });
    std::vector<DayItem> out;
    out.reserve(keyed.size());
    for (Keyed& k : keyed) out.push_back(std::move(k.item));
    return out;
}

// ------------------------------------------------------------------ days

std::array<std::string, 7> week_of(std::string_view day) {
    const QDate d = date_of(iso(day));
    std::array<std::string, 7> out;
    if (!d.isValid()) return out;
    const QDate monday = d.addDays(-(d.dayOfWeek() - 1));
    for (int i = 0; i < 7; ++i) out[static_cast<std::size_t>(i)] = iso(monday.addDays(i));
    return out;
}

std::vector<std::array<std::string, 7>> month_grid(int year, int month) {
    std::vector<std::array<std::string, 7>> weeks;
    const QDate first(year, month, 1);
    if (!first.isValid()) return weeks;
    QDate d = first.addDays(-(first.dayOfWeek() - 1));
    for (int w = 0; w < 6; ++w) {
        std::array<std::string, 7> week;
        for (auto& cell : week) {
            cell = iso(d);
            d = d.addDays(1);
        }
        weeks.push_back(std::move(week));
    }
    return weeks;
}

std::pair<int, int> shift_month(int year, int month, int delta) {
    long long total = static_cast<long long>(year) * 12 + (month - 1) + delta;
    long long y = total / 12, m = total % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    return {static_cast<int>(y), static_cast<int>(m + 1)};
}

std::pair<json, std::string> blocks_on(const ConfigManager* config, std::string_view day, const std::string& today_in) {
    if (!config) return {json::array(), ""};
    const std::string d = iso(day);
    const std::string today = today_or(today_in);
    if (d == today && is_running(*config, today)) return {ran_on(*config, today), BLOCKS_RUNNING};
    json planned = planned_for(*config, d);
    if (!planned.empty()) return {std::move(planned), d < today ? BLOCKS_NOT_STARTED : BLOCKS_PLANNED};
    json ran = ran_on(*config, d);
    if (!ran.empty()) return {std::move(ran), BLOCKS_RAN};
    return {json::array(), ""};
}

std::vector<DayGoal> goals_on(const GoalReader* goal_store, std::string_view day, const std::set<std::string>& skip_ids) {
    return goals_due(index_goals(goal_store), iso(day), skip_ids);
}

// ------------------------------------------------------------------ rhythm

std::string focus_line(const RhythmReport* report) {
    if (!report || !report->has_enough_data) return {};
    const auto& hours = report->peak_focus_hours;
    if (hours.empty()) return {};
    return "Usually your best focus: " + std::to_string(hours.front()) + ":00 to " +
           std::to_string(hours.back() + 1) + ":00";
}

std::string best_day_line(const RhythmReport* report, std::string_view day) {
    if (!report || !report->has_enough_data) return {};
    const int wd = weekday_of(iso(day));
    if (wd < 0 || report->best_weekday != DAY_TITLES[static_cast<std::size_t>(wd)]) return {};
    return report->best_weekday + "s are usually your best day";
}

std::vector<std::string> rhythm_lines(const RhythmReport* report, std::string_view day, const std::string& today) {
    std::vector<std::string> out;
    if (iso(day) < today_or(today)) return out;
    for (std::string line : {focus_line(report), best_day_line(report, day)})
        if (!line.empty()) out.push_back(std::move(line));
    return out;
}

// ------------------------------------------------------------------ task log

std::optional<LogIndex> log_index(const TaskLogReader* task_log) { return log_index_of(task_log, nullptr); }

namespace {

std::optional<LogIndex> log_index_of(const TaskLogReader* task_log, const std::set<std::string>* only) {
    if (!task_log) return std::nullopt;
    LogIndex index;
    try {
        task_log->visit_entries([&](const json& e) {
            if (!e.is_object()) return;
            const json& date = value_or(e, "date", null_json());
            const json& state = value_or(e, "state", null_json());
            static const std::string none;
            const std::string& day = date.is_string() ? date.get_ref<const std::string&>() : none;
            if (only && !only->count(day)) return;
            const bool done = state.is_string() && state.get_ref<const std::string&>() == "done";
            if (state.is_string() && state.get_ref<const std::string&>() == "removed") return;
            index[day].push_back({string_or_empty(value_or(e, "id", null_json())),
                                  string_or_empty(value_or(e, "title", null_json())), done ? "completed" : "skipped",
                                  std::string()});
        });
    } catch (const std::exception&) {
        log_caught("day summaries: task log read");
        return std::nullopt;
    }
    return index;
}

}  // namespace

// ------------------------------------------------------------------ words

std::string clock(std::string_view raw) {
    const std::string t = trim(raw);
    const auto colon = t.find(':');
    if (colon == std::string::npos || t.find(':', colon + 1) != std::string::npos) return {};
    const auto whole = [](std::string_view part) -> std::optional<int> {
        if (part.empty() || part.size() > 4) return std::nullopt;
        int v = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const auto h = whole(std::string_view(t).substr(0, colon));
    const auto m = whole(std::string_view(t).substr(colon + 1));
    if (!h || !m || *h > 24 || *m > 59) return {};
    return std::to_string(*h) + ":" + (*m < 10 ? "0" : "") + std::to_string(*m);
}

std::string clock(const json& raw) {
    if (raw.is_string()) return clock(std::string_view(raw.get_ref<const std::string&>()));
    return {};  // a number or anything else is no "H:MM" text
}

int clock_minute(const json& raw) {
    const std::string c = clock(raw);
    if (c.empty()) return -1;
    const auto colon = c.find(':');
    return std::stoi(c.substr(0, colon)) * 60 + std::stoi(c.substr(colon + 1));
}

std::string minutes_clock(int minute) {
    if (minute < 0) return {};
    const int m = minute % 60;
    return std::to_string(minute / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

std::string days_text(const std::set<int>& days) {
    if (days.empty()) return {};
    if (days.size() == 7) return "every day";
    if (days == std::set<int>{0, 1, 2, 3, 4}) return "weekdays";
    if (days == std::set<int>{5, 6}) return "weekends";
    std::vector<std::string> names;
    for (int d : days)
        if (d >= 0 && d < 7) names.push_back(std::string(DAY_TITLES[static_cast<std::size_t>(d)]) + "s");
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

std::string days_text(const json& days) {
    std::set<int> set;
    if (days.is_array())
        for (const json& d : days) {
            if (d.is_boolean()) continue;
            if (const auto n = whole_number(d)) {
                set.insert(static_cast<int>(((*n % 7) + 7) % 7));
            } else if (d.is_string()) {
                const std::string head =
                    to_lower_ascii(QString::fromStdString(trim(d.get<std::string>())).left(3).toStdString());
                if (head.empty()) continue;
                for (int i = 0; i < 7; ++i)
                    if (std::string_view(DAY_NAMES[static_cast<std::size_t>(i)]).starts_with(head)) set.insert(i);
            }
        }
    return days_text(set);
}

std::string reminder_repeat_text(std::string_view repeat) { return days_text(parse_repeat_days(repeat)); }

std::string minutes_text(double minutes) {
    if (!std::isfinite(minutes)) return {};
    const long long total = static_cast<long long>(minutes);
    if (total <= 0) return {};
    const long long h = total / 60, m = total % 60;
    if (h > 0 && m > 0) return std::to_string(h) + " h " + std::to_string(m) + " min focused";
    if (h > 0) return std::to_string(h) + " h focused";
    return std::to_string(m) + " min focused";
}

std::string day_heading(std::string_view day, const std::string& today, bool long_form) {
    const QDate d = date_of(iso(day));
    if (!d.isValid()) return {};
    const std::string full = std::string(DAY_TITLES[static_cast<std::size_t>(d.dayOfWeek() - 1)]) + ", " +
                             MONTH_NAMES[static_cast<std::size_t>(d.month() - 1)] + " " + std::to_string(d.day());
    const QDate from = date_of(today_or(today));
    std::string word;
    if (from.isValid()) {
        const qint64 diff = from.daysTo(d);
        if (diff == 0) word = "Today";
        else if (diff == 1) word = "Tomorrow";
        else if (diff == -1) word = "Yesterday";
    }
    if (word.empty()) return full;
    return long_form ? word + ", " + full : word;
}

}  // namespace orvane::planning
