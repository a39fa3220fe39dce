#include "planning/planning.h"

#include <QString>
#include <QTime>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "ai/action_log.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/rounding.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "data/task_log_reads.h"
#include "data/time_blocks.h"
#include "planning/text_reads.h"

namespace orvane::planning {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kNumbers[] = {"no",    "one",   "two", "three",  "four",  "five", "six",
                                "seven", "eight", "nine", "ten", "eleven", "twelve"};

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string ss(const QString& s) { return s.toStdString(); }
std::string iso_of(const QDate& d) { return d.isValid() ? ss(d.toString(Qt::ISODate)) : std::string(); }

// A value read as text: a text as it is, a number as its digits, true and
// false as words, null as nothing, anything else as its JSON.
std::string text_of(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        return dump(v, -1, false);
    }
    return dump(v, -1, false);
}

// Whitespace collapsed, the ends trimmed, the four long dashes as hyphens.
std::string clean(const json& v) { return scrub_dashes_text(collapse_white(text_of(v))); }

// The first of the names whose value is present, not null and not empty.
json field(const json& raw, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const auto it = raw.find(n);
        if (it == raw.end() || it->is_null()) continue;
        if (it->is_string() && it->get<std::string>().empty()) continue;
        return *it;
    }
    return json();
}

void check_length(const std::string& text, std::size_t limit, std::string_view what) {
    const std::size_t n = char_count(text);
    if (n > limit)
        throw PlanningError("The " + std::string(what) + " is " + std::to_string(n) + " characters long. Orvane keeps it to " +
                            std::to_string(limit) + ".");
}

std::string quoted_or_nothing(const std::string& text, std::size_t limit) {
    return text.empty() ? std::string("\u201cnothing\u201d") : quote(text, limit);
}

bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v'; }

std::u32string u32(std::string_view s) {
    const QList<uint> cps = qs(s).toUcs4();
    std::u32string out;
    out.reserve(static_cast<std::size_t>(cps.size()));
    for (uint c : cps) out.push_back(static_cast<char32_t>(c));
    return out;
}
std::string u8(const std::u32string& s) {
    return ss(QString::fromUcs4(reinterpret_cast<const char32_t*>(s.data()), static_cast<qsizetype>(s.size())));
}

void rstrip_space(std::u32string& s) {
    while (!s.empty() && is_space(s.back())) s.pop_back();
}

bool is_letter(char32_t c) { return QChar::isLetter(static_cast<uint>(c)); }

// (hour, minute) of "H:MM" with seconds ignored, or PlanningError.
std::pair<int, int> parse_time(const json& raw) {
    const std::string text = trim(text_of(raw));
    const auto refuse = [&] {
        throw PlanningError(quoted_or_nothing(text, 20) + " is not a time Orvane can read. Use 24 hour time, like 14:30.");
    };
    const QStringList parts = qs(text).split(QLatin1Char(':'));
    if (parts.size() < 2) refuse();
    const auto whole = [](const QString& p, int& out) {
        if (p.isEmpty()) return false;
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127) return false;
        bool ok = false;
        out = p.toInt(&ok);
        return ok;
    };
    int h = -1, m = -1;
    if (!whole(parts[0], h) || !whole(parts[1], m) || h < 0 || h > 23 || m < 0 || m > 59) refuse();
    return {h, m};
}

struct Moment {
    QDate day;
    int hh = 0;
    int mm = 0;
};

// A reminder's or alarm's moment: `at` as a local date and time, else
// `date` and `time`.
Moment read_moment(const json& raw) {
    const std::string at = trim(text_of(field(raw, {"at"})));
    if (at.empty()) {
        Moment m;
        m.day = parse_day(raw.value("date", json()), "date");
        std::tie(m.hh, m.mm) = parse_time(raw.value("time", json()));
        return m;
    }
    std::string text = at;
    std::replace(text.begin(), text.end(), ' ', 'T');
    const auto unreadable = [&] {
        throw PlanningError("at has to be a local date and time like 2026-09-29T09:00, and " + quote(at, 30) +
                            " is not one Orvane can read.");
    };
    if (text.size() < 10) unreadable();
    Moment m;
    m.day = date_of(std::string_view(text).substr(0, 10));
    if (!m.day.isValid() || text.substr(0, 10).find_first_not_of("0123456789-") != std::string::npos) unreadable();
    if (text.size() == 10) return m;
    if (text[10] != 'T' && text[10] != 't') unreadable();
    std::string rest = text.substr(11);
    if (rest.find_first_of("Zz+-") != std::string::npos)
        throw PlanningError("at is the person's own local time, with no time zone on it, like 2026-09-29T09:00.");
    // HH:MM, optionally :SS and a fraction; seconds are dropped.
    const QTime t = QTime::fromString(qs(rest.size() > 5 ? rest.substr(0, 5) : rest), QStringLiteral("HH:mm"));
    if (!t.isValid() || rest.size() < 5) unreadable();
    if (rest.size() > 5) {
        if (rest[5] != ':') unreadable();
        const std::string secs = rest.substr(6);
        if (secs.size() < 2 || !std::isdigit(static_cast<unsigned char>(secs[0])) ||
            !std::isdigit(static_cast<unsigned char>(secs[1])) ||
            secs.find_first_not_of("0123456789.", 2) != std::string::npos)
            unreadable();
    }
    m.hh = t.hour();
    m.mm = t.minute();
    return m;
}

const RepeatWord* repeat_of(std::string_view word) {
    for (const RepeatWord& r : REPEATS)
        if (word == r.word) return &r;
    return nullptr;
}

bool known_kind(std::string_view kind) {
    return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

double block_minutes(const json& v) {
    double m = 0;
    if (v.is_number()) m = v.get<double>();
    else if (v.is_string()) {
        bool ok = false;
        m = qs(trim(v.get<std::string>())).toDouble(&ok);
        if (!ok) m = 0;
    }
    return std::isfinite(m) ? m : 0.0;
}

// (label, whole minutes) pairs of a block list, minutes rounded.
std::vector<std::pair<std::string, long long>> block_pairs(const json& blocks) {
    std::vector<std::pair<std::string, long long>> out;
    if (!blocks.is_array()) return out;
    for (const json& b : blocks) {
        if (!b.is_object()) continue;
        out.emplace_back(text_of(b.value("label", json())),
                         static_cast<long long>(round_half_even(block_minutes(b.value("minutes", json())))));
    }
    return out;
}

json block_list(const json& blocks) {
    json out = json::array();
    for (const auto& [label, minutes] : block_pairs(blocks)) out.push_back(json{{"label", label}, {"minutes", minutes}});
    return out;
}

bool task_done(const Task& t) {
    const std::string s = to_lower_ascii(trim(t.status));
    return s == "completed" || s == "done";
}

int num(const json& obj, const char* key) {
    if (!obj.is_object()) return 0;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_number() ? it->get<int>() : 0;
}

}  // namespace

// ---------------------------------------------------------------- writer

std::optional<DailyMission> PlanWriter::plan_mission(MissionStore& store, const std::string& day,
                                                     const std::string& mission, const std::string& today) {
    return set_plan_mission(store, day, mission, today);
}
std::optional<DailyMission> PlanWriter::save_day(MissionStore& store, DailyMission day) {
    return store.set_mission(std::move(day));
}
std::optional<Task> PlanWriter::add_task(MissionStore& store, const std::string& day, const std::string& title,
                                         const std::string& today) {
    return add_plan_task(store, day, title, {}, today);
}
std::pair<std::optional<Goal>, std::optional<Task>> PlanWriter::put_step(GoalStore* goals, MissionStore& missions,
                                                                         const std::string& goal_id,
                                                                         const std::string& step,
                                                                         const std::string& day,
                                                                         const std::string& today) {
    return put_step_on_day(goals, missions, goal_id, step, day, today);
}
bool PlanWriter::remove_task(MissionStore& store, const std::string& day, const std::string& task_id,
                             const std::string& today) {
    return remove_plan_task(store, day, task_id, today);
}
std::optional<Reminder> PlanWriter::add_reminder(ReminderStore* store, const std::string& day,
                                                 const std::string& text, int hh, int mm, const std::string& rule,
                                                 double now) {
    return add_reminder_on(store, day, text, hh, mm, rule, now);
}
std::optional<json> PlanWriter::add_alarm(ClockEngine* engine, const std::string& day, const std::string& label,
                                          int hh, int mm, double now) {
    return add_alarm_on(engine, day, label, hh, mm, now);
}
json PlanWriter::set_blocks(ConfigManager& config, const std::string& day, const json& blocks,
                            const std::string& today) {
    return set_planned(config, day, blocks, today);
}

// ---------------------------------------------------------------- stores

QDate Stores::today() const {
    if (today_fn) {
        const QDate d = today_fn();
        if (d.isValid()) return d;
    }
    return local_now().date();
}

QDateTime Stores::now() const {
    QDateTime t = now_fn ? now_fn() : local_now();
    if (!t.isValid()) t = local_now();
    const QDate d = today();
    if (t.date() != d) t = QDateTime(d, t.time());
    return t;
}

ClockEngine* Stores::engine() const {
    if (!clock_engine) return nullptr;
    try {
        return clock_engine();
    } catch (const std::exception&) {
        return nullptr;
    }
}

json Stores::alarms() const {
    try {
        if (ClockEngine* e = engine()) {
            const json list = e->alarms();
            return list.is_array() ? list : json::array();
        }
        if (config) {
            const json list = config->get({"clock", "alarms"}, json::array());
            return list.is_array() ? list : json::array();
        }
    } catch (const std::exception&) {
    }
    return json::array();
}

const TaskLogReader* Stores::task_log() const {
    if (!mission_store) return nullptr;
    return dynamic_cast<const TaskLogReader*>(mission_store->task_log());
}

std::optional<RhythmReport> Stores::rhythm_report() const {
    if (!rhythm_store) return std::nullopt;
    try {
        return rhythm_store->latest();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

PlanWriter& Stores::writes() const { return writer ? *writer : real_writes; }

// ---------------------------------------------------------------- words

std::string number_word(long long n) {
    if (n >= 0 && n <= 12) return kNumbers[n];
    return std::to_string(n);
}

std::string plural(long long n, std::string_view noun) {
    return number_word(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::string day_word(const QDate& day, const QDate& today, bool capital) {
    const qint64 ahead = today.daysTo(day);
    std::string w;
    if (ahead == 0) w = "today";
    else if (ahead == 1) w = "tomorrow";
    else {
        w = DAY_TITLES[static_cast<std::size_t>(day.dayOfWeek() - 1)];
        if (ahead < 2 || ahead > 6)
            w += std::string(", ") + kMonths[day.month() - 1] + " " + std::to_string(day.day());
    }
    if (capital && !w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    return w;
}

std::string span_words(const std::vector<QDate>& days, const QDate& today) {
    std::vector<QDate> d;
    for (const QDate& x : days)
        if (x.isValid()) d.push_back(x);
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
    if (d.empty()) return {};
    if (d.size() == 1) return day_word(d[0], today);
    bool follow = true;
    for (std::size_t i = 1; i < d.size(); ++i)
        if (d[i - 1].daysTo(d[i]) != 1) follow = false;
    if (follow) return day_word(d.front(), today) + " to " + day_word(d.back(), today);
    if (d.size() <= 3) {
        std::vector<std::string> words;
        for (const QDate& x : d) words.push_back(day_word(x, today));
        return join_words(words);
    }
    return std::to_string(d.size()) + " days, " + day_word(d.front(), today) + " to " + day_word(d.back(), today);
}

std::string clock_words(int hh, int mm) {
    return std::to_string(hh) + ":" + (mm < 10 ? "0" : "") + std::to_string(mm);
}

std::string cut_at_word(std::string_view text, std::size_t n) {
    const std::u32string all = u32(text);
    std::u32string kept = all.substr(0, n);
    const std::size_t floor = n / 2;
    if (all.size() > n && !is_space(all[n])) {
        const std::size_t at = kept.find_last_of(U" \t\n");
        if (at != std::u32string::npos && at >= floor) kept.resize(at);
    }
    static const std::u32string kTrail = U",;:-(/&+";
    for (bool changed = true; changed;) {
        const std::u32string before = kept;
        rstrip_space(kept);
        while (!kept.empty() && kTrail.find(kept.back()) != std::u32string::npos) kept.pop_back();
        rstrip_space(kept);
        // A single letter standing alone at the end ("… and a") goes with
        // the blank before it, while the floor is kept.
        if (kept.size() >= 2 && is_letter(kept.back()) && is_space(kept[kept.size() - 2]) && kept.size() - 2 >= floor) {
            kept.pop_back();
            kept.pop_back();
        }
        changed = kept != before;
    }
    if (kept.empty()) {
        kept = all.substr(0, n);
        rstrip_space(kept);
    }
    return u8(kept);
}

std::string quote(std::string_view text, std::size_t limit) {
    std::string body(text);
    if (char_count(text) > limit) body = cut_at_word(text, limit > 0 ? limit - 1 : 0) + "\u2026";
    return "\u201c" + body + "\u201d";
}

std::string join_words(const std::vector<std::string>& items) {
    if (items.empty()) return {};
    if (items.size() == 1) return items[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i];
    }
    return out + " and " + items.back();
}

int minute_key(std::string_view hmm) {
    const std::string t = trim(hmm);
    const std::size_t colon = t.find(':');
    if (colon == std::string::npos || colon == 0 || t.size() - colon != 3) return -1;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != colon && !std::isdigit(static_cast<unsigned char>(t[i]))) return -1;
    return std::stoi(t.substr(0, colon)) * 60 + std::stoi(t.substr(colon + 1));
}

// ---------------------------------------------------------------- reading

bool can_plan_day(const QDate& day, const QDate& today) {
    return day.isValid() && day >= today && today.daysTo(day) <= MAX_DAYS_AHEAD;
}

QDate parse_day(const json& raw, std::string_view what) {
    const std::string text = trim(text_of(raw));
    const std::string head = char_count(text) >= 10 ? cut_chars(text, 10) : text;
    QDate d;
    if (head.size() == 10 && head[4] == '-' && head[7] == '-' &&
        head.find_first_not_of("0123456789-") == std::string::npos)
        d = date_of(head);
    if (!d.isValid())
        throw PlanningError(std::string(what) + " has to be a date like 2026-09-29, and " + quoted_or_nothing(text, 30) +
                            " is not one Orvane can read.");
    return d;
}

json normalize(const json& raw) {
    if (!raw.is_object()) throw PlanningError("Each change has to be an object with a kind.");
    const std::string kind = lower(trim(text_of(field(raw, {"kind", "type", "action"}))));
    if (!known_kind(kind))
        throw PlanningError(quoted_or_nothing(kind, 30) +
                            " is not a change Orvane makes. It makes these: set_mission, add_task, remove_task, "
                            "add_reminder, add_alarm, set_blocks, put_step. Settings, blocking and schedules are not "
                            "part of planning.");
    json out;
    out["kind"] = kind;
    if (kind == "add_reminder" || kind == "add_alarm") {
        const Moment m = read_moment(raw);
        out["date"] = iso_of(m.day);
        out["time"] = clock_words(m.hh, m.mm);
        if (kind == "add_reminder") {
            const std::string text = clean(field(raw, {"text", "content", "title"}));
            check_length(text, MAX_REMINDER, "reminder");
            if (text.empty()) throw PlanningError("A reminder needs some words.");
            const auto it = raw.find("repeat");
            std::string repeat = it == raw.end() || it->is_null() ? "once" : lower(trim(text_of(*it)));
            if (repeat.empty() || repeat == "none" || repeat == "never" || repeat == "just once") repeat = "once";
            if (repeat == "every day" || repeat == "everyday") repeat = "daily";
            if (!repeat_of(repeat))
                throw PlanningError("repeat can be once, daily or weekdays, not " + quote(repeat, 20) + ".");
            out["text"] = text;
            out["repeat"] = repeat;
        } else {
            std::string label = clean(field(raw, {"label", "text", "title"}));
            if (label.empty()) label = "Alarm";
            check_length(label, MAX_LABEL, "alarm label");
            out["label"] = label;
        }
        return out;
    }
    out["date"] = iso_of(parse_day(raw.value("date", json()), "date"));
    if (kind == "set_mission") {
        const std::string mission = clean(field(raw, {"mission", "text", "title"}));
        check_length(mission, MAX_MISSION, "mission");
        if (mission.empty()) throw PlanningError("A mission needs some words.");
        out["mission"] = mission;
        if (const auto it = raw.find("why"); it != raw.end() && !it->is_null()) {
            const std::string why = clean(*it);
            check_length(why, MAX_WHY, "why");
            out["why"] = why;
        }
    } else if (kind == "add_task") {
        const std::string title = clean(field(raw, {"title", "text", "task"}));
        check_length(title, MAX_TASK, "task");
        if (title.empty()) throw PlanningError("A task needs some words.");
        out["title"] = title;
    } else if (kind == "remove_task") {
        const std::string id = cut_chars(trim(text_of(field(raw, {"task_id", "id"}))), MAX_ID);
        const std::string title = cut_chars(clean(raw.value("title", json())), MAX_REMOVE_TITLE);
        if (id.empty() && title.empty())
            throw PlanningError(
                "To take a task off a day Orvane needs its task_id (from get_days) or its exact words.");
        out["task_id"] = id;
        out["title"] = title;
    } else if (kind == "set_blocks") {
        const auto it = raw.find("blocks");
        if (it == raw.end() || !it->is_array())
            throw PlanningError(
                "blocks has to be a list of {label, minutes}. An empty list takes the day's time blocks off.");
        if (it->size() > static_cast<std::size_t>(MAX_BLOCKS_PER_DAY))
            throw PlanningError("That is " + std::to_string(it->size()) + " time blocks on one day. Orvane plans at most " +
                                std::to_string(MAX_BLOCKS_PER_DAY) + ".");
        json blocks = json::array();
        long long total = 0;
        for (const json& b : *it) {
            if (!b.is_object()) throw PlanningError("Each time block needs a label and minutes.");
            const std::string label = clean(field(b, {"label", "title", "text"}));
            check_length(label, MAX_LABEL, "time block label");
            const double minutes = block_minutes(b.value("minutes", json()));
            if (label.empty() || !(minutes > 0)) throw PlanningError("Each time block needs a label and some minutes.");
            if (minutes > MAX_BLOCK_MINUTES)
                throw PlanningError("One time block can be at most 480 minutes, and " + quote(label, 30) + " asks for " +
                                    std::to_string(static_cast<long long>(minutes)) + ".");
            const auto whole = static_cast<long long>(round_half_even(minutes));
            total += whole;
            blocks.push_back(json{{"label", label}, {"minutes", whole}});
        }
        if (total > MAX_BLOCK_DAY_MINUTES) throw PlanningError("Those time blocks add up to more than 16 hours in one day.");
        out["blocks"] = blocks;
    } else if (kind == "put_step") {
        const std::string goal_id = cut_chars(trim(text_of(raw.value("goal_id", json()))), MAX_ID);
        const std::string step = clean(field(raw, {"step", "title", "text"}));
        check_length(step, MAX_STEP, "step");
        if (goal_id.empty() || step.empty())
            throw PlanningError(
                "A step needs the goal_id it belongs to (from get_planning_brief) and some words.");
        out["goal_id"] = goal_id;
        out["step"] = step;
    }
    return out;
}

std::vector<DaySummary> summaries(const Stores& stores, const std::vector<std::string>& days) {
    const std::optional<RhythmReport> report = stores.rhythm_report();
    const json alarms = stores.alarms();
    DaySources s;
    s.today = iso_of(stores.today());
    s.now = stores.now();
    s.mission_store = stores.mission_store;
    s.task_log = stores.task_log();
    s.goal_store = stores.goal_store;
    s.config = stores.config;
    s.rhythm_report = report ? &*report : nullptr;
    s.reminder_store = stores.reminder_store;
    s.alarms = &alarms;
    return summarize_days(days, s);
}

json day_dict(const DaySummary& summary, const QDate& today) {
    json d;
    const QDate day = date_of(summary.date);
    d["date"] = summary.date;
    d["weekday"] = day.isValid() ? DAY_TITLES[static_cast<std::size_t>(day.dayOfWeek() - 1)] : "";
    d["when"] = summary.is_today ? "today" : summary.is_past ? "past" : "ahead";
    d["can_plan"] = can_plan_day(day, today);
    d["mission"] = summary.mission;
    d["why"] = summary.why;
    d["planned_ahead"] = summary.planned_ahead;
    json tasks = json::array();
    for (const DayTask& t : summary.tasks) {
        json row{{"id", t.id}, {"title", t.title}, {"state", t.state}};
        if (!t.goal_id.empty()) {
            row["goal_id"] = t.goal_id;
            row["goal"] = t.goal_title;
        }
        tasks.push_back(std::move(row));
    }
    d["tasks"] = std::move(tasks);
    json timed = json::array();
    for (const DayItem& i : summary.timed) {
        json row{{"kind", i.kind}, {"id", i.id}, {"text", i.text}, {"time", minutes_clock(i.start)}, {"state", i.state}};
        if (i.end >= 0 && i.end != i.start) row["until"] = minutes_clock(i.end);
        if (!i.repeat.empty()) row["repeats"] = i.repeat;
        timed.push_back(std::move(row));
    }
    d["at_set_times"] = std::move(timed);
    d["time_blocks"] = block_list(summary.blocks);
    d["time_blocks_state"] = summary.blocks_state;
    json goals = json::array();
    for (const DayGoal& g : summary.goals) {
        json row{{"id", g.id}, {"title", g.title}, {"done", g.done}};
        if (!g.parent_title.empty()) row["step_of"] = g.parent_title;
        goals.push_back(std::move(row));
    }
    d["goals_due"] = std::move(goals);
    if (!summary.is_future) d["focused_minutes"] = summary.focused_minutes;
    if (!summary.rhythm.empty()) d["rhythm"] = summary.rhythm;
    return d;
}

json read_days(const Stores& stores, const json& start, const json& end) {
    const QDate a = parse_day(start, "start");
    const QDate b = end.is_null() || (end.is_string() && trim(end.get<std::string>()).empty()) ? a : parse_day(end, "end");
    if (b < a) throw PlanningError("The end date comes before the start date.");
    const qint64 n = a.daysTo(b) + 1;
    if (n > MAX_READ_DAYS)
        throw PlanningError("That is " + std::to_string(n) + " days. Orvane reads at most " +
                            std::to_string(MAX_READ_DAYS) + " at a time.");
    std::vector<std::string> days;
    for (qint64 i = 0; i < n; ++i) days.push_back(iso_of(a.addDays(i)));
    const QDate today = stores.today();
    json out = json::array();
    for (const DaySummary& s : summaries(stores, days)) out.push_back(day_dict(s, today));
    return out;
}

// ---------------------------------------------------------------- check

json DayPlan::to_json() const {
    return json{{"date", date}, {"heading", heading}, {"summary", summary}, {"items", items}, {"notes", notes}};
}

namespace {

std::string joined_summaries(const std::vector<DayPlan>& days) {
    std::string out;
    for (const DayPlan& d : days) {
        if (!out.empty()) out += "\n";
        out += d.summary;
    }
    return out;
}

std::string span_of(const std::vector<DayPlan>& days, const QDate& today) {
    std::vector<QDate> dates;
    for (const DayPlan& d : days) dates.push_back(date_of(d.date));
    return span_words(dates, today);
}

std::string times_part(const std::vector<std::string>& times, const char* one, const char* several) {
    if (times.empty()) return {};
    if (times.size() == 1) return std::string(one) + times[0];
    std::vector<std::string> sorted = times;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return minute_key(a) < minute_key(b); });
    return number_word(static_cast<long long>(times.size())) + several + join_words(sorted);
}

// What one day of a plan does, checked against what the day holds now.
struct DayCheck {
    const Stores& stores;
    QDate day;
    QDate today;
    QDateTime now;
    std::string W;
    std::optional<DailyMission> record;
    std::set<std::string> titles;
    std::set<std::string> removed;
    bool mission_seen = false, blocks_seen = false;
    int new_tasks = 0;
    std::string mission_part, blocks_part;
    std::vector<std::string> step_goals, reminder_times, alarm_times;
    int taken_off = 0;
    DayPlan plan;

    DayCheck(const Stores& s, const QDate& d, const QDate& t, const QDateTime& n) : stores(s), day(d), today(t), now(n) {
        W = day_word(day, today, true);
        if (stores.mission_store) record = stores.mission_store->mission_for(iso_of(day));
        if (record)
            for (const Task& task : record->tasks) titles.insert(lower(trim(task.title)));
        plan.date = iso_of(day);
        plan.heading = day_heading(plan.date, iso_of(today), true);
    }

    // Empty when kept or left alone (left alone: `skipped` gets the sentence).
    std::string take(json& c, std::vector<std::string>& skipped, bool& keep) {
        keep = false;
        const std::string kind = str(c, "kind");
        if (kind == "set_mission") {
            if (!stores.mission_store) return "Missions are not available right now.";
            if (mission_seen) return W + " already has a mission earlier in this plan. One mission a day.";
            mission_seen = true;
            const std::string mission = str(c, "mission");
            const std::string old = record ? trim(record->main_goal) : std::string();
            const bool has_why = c.contains("why");
            if (old == mission && (!has_why || str(c, "why") == (record ? record->why : std::string()))) {
                skipped.push_back(W + ": the mission already says that.");
                return {};
            }
            if (!old.empty() && old != mission) plan.notes.push_back("This replaces the mission already there: " + quote(old) + ".");
            plan.items.push_back("Mission: " + mission);
            if (has_why && !str(c, "why").empty()) plan.items.push_back("Why: " + str(c, "why"));
            mission_part = "the mission becomes " + quote(mission);
            keep = true;
            return {};
        }
        if (kind == "add_task") {
            if (!stores.mission_store) return "Tasks are not available right now.";
            const std::string title = str(c, "title");
            if (titles.count(lower(title))) {
                skipped.push_back(W + ": " + quote(title) + " is already there.");
                return {};
            }
            if (new_tasks >= MAX_NEW_TASKS_PER_DAY) return "That is more than 12 new tasks on " + W + ". Three to five is plenty.";
            ++new_tasks;
            titles.insert(lower(title));
            plan.items.push_back("Task: " + title);
            keep = true;
            return {};
        }
        if (kind == "remove_task") {
            const Task* found = nullptr;
            if (record) {
                const std::string id = str(c, "task_id");
                if (!id.empty())
                    for (const Task& t : record->tasks)
                        if (t.id == id) found = &t;
                if (!found && !str(c, "title").empty()) {
                    const std::string want = lower(str(c, "title"));
                    int matches = 0;
                    for (const Task& t : record->tasks)
                        if (lower(trim(t.title)) == want) {
                            ++matches;
                            found = &t;
                        }
                    if (matches != 1) found = nullptr;
                }
            }
            if (!found || removed.count(found->id))
                return "That task could not be found on " + W + ". Use a task_id from get_days.";
            if (task_done(*found)) return quote(found->title) + " is already done, so it stays where it is.";
            removed.insert(found->id);
            c["task_id"] = found->id;
            c["title"] = found->title;
            ++taken_off;
            plan.items.push_back("Taking off: " + found->title);
            keep = true;
            return {};
        }
        if (kind == "add_reminder") {
            if (!stores.reminder_store) return "Reminders are not available right now.";
            const std::string time = str(c, "time");
            const int key = minute_key(time);
            const RepeatWord* r = repeat_of(str(c, "repeat"));
            const auto first = reminder_fire_at(plan.date, key / 60, key % 60, r ? r->rule : "");
            if (!first) return time + " is not a usable time.";
            if (*first <= epoch_of(now)) return time + " today has already gone.";
            if (static_cast<int>(reminder_times.size()) >= MAX_REMINDERS_PER_DAY)
                return "That is more than 10 reminders on " + W + ".";
            reminder_times.push_back(time);
            std::string item = "Reminder at " + time;
            if (r && *r->words) item += std::string(", ") + r->words;
            plan.items.push_back(item + ": " + str(c, "text"));
            keep = true;
            return {};
        }
        if (kind == "add_alarm") {
            if (!stores.engine()) return "Alarms are not available right now.";
            const std::string time = str(c, "time");
            const int key = minute_key(time);
            const QDateTime at(day, QTime(key / 60, key % 60));
            const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
            if (at < minute) return time + " today has already gone.";
            if (static_cast<int>(alarm_times.size()) >= MAX_ALARMS_PER_DAY) return "That is more than 5 alarms on " + W + ".";
            alarm_times.push_back(time);
            plan.items.push_back("Alarm at " + time + ": " + str(c, "label"));
            keep = true;
            return {};
        }
        if (kind == "set_blocks") {
            if (!stores.config) return "Time blocks are not available right now.";
            if (blocks_seen) return W + " has its time blocks set twice in this plan. Send them once, in order.";
            blocks_seen = true;
            if (day == today && is_running(*stores.config, iso_of(today)))
                return "Today's time blocks are already running, so they stay as they are.";
            const json planned = planned_for(*stores.config, plan.date);
            const json& blocks = c["blocks"];
            if (blocks.empty() && planned.empty()) {
                skipped.push_back(W + ": there were no time blocks to take off.");
                return {};
            }
            if (block_pairs(planned) == block_pairs(blocks)) {
                skipped.push_back(W + ": those time blocks are already planned.");
                return {};
            }
            if (!blocks.empty()) {
                if (!planned.empty())
                    plan.notes.push_back("This replaces the " + plural(static_cast<long long>(planned.size()), "time block") +
                                         " already planned.");
                std::string item = "Time blocks: ";
                for (std::size_t i = 0; i < blocks.size(); ++i) {
                    if (i) item += ", then ";
                    item += str(blocks[i], "label") + " " + length_text(blocks[i].value("minutes", 0.0));
                }
                plan.items.push_back(item);
                blocks_part = plural(static_cast<long long>(blocks.size()), "time block") + ", " +
                              length_text(static_cast<double>(total_minutes(blocks)));
            } else {
                plan.items.push_back("Time blocks: taken off");
                blocks_part = "its time blocks taken off";
            }
            keep = true;
            return {};
        }
        if (kind == "put_step") {
            std::optional<Goal> goal;
            if (stores.goal_store) goal = stores.goal_store->get(str(c, "goal_id"));
            if (!goal) return "No goal was found with that goal_id. Ids come from get_planning_brief.";
            const std::string step = str(c, "step");
            if (titles.count(lower(step))) {
                skipped.push_back(W + ": " + quote(step) + " is already there.");
                return {};
            }
            titles.insert(lower(step));
            step_goals.push_back(goal->title);
            plan.items.push_back("Step toward " + goal->title + ": " + step);
            c["goal_title"] = goal->title;
            keep = true;
            return {};
        }
        return "That is not a change Orvane makes.";
    }

    void finish() {
        std::vector<std::string> parts;
        if (!mission_part.empty()) parts.push_back(mission_part);
        if (new_tasks) parts.push_back(plural(new_tasks, "task"));
        if (step_goals.size() == 1) parts.push_back("a step toward " + quote(step_goals[0]));
        else if (step_goals.size() > 1)
            parts.push_back(plural(static_cast<long long>(step_goals.size()), "step") + " toward your goals");
        if (taken_off) parts.push_back(plural(taken_off, "task") + " taken off");
        if (!reminder_times.empty()) parts.push_back(times_part(reminder_times, "a reminder at ", " reminders, at "));
        if (!alarm_times.empty()) parts.push_back(times_part(alarm_times, "an alarm at ", " alarms, at "));
        if (!blocks_part.empty()) parts.push_back(blocks_part);
        std::string s = W + ": ";
        for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
        plan.summary = s;
    }
};

}  // namespace

std::string Check::summary() const { return joined_summaries(days); }

json Check::to_json() const {
    json d = json::array();
    for (const DayPlan& p : days) d.push_back(p.to_json());
    return json{{"ok", ok},           {"problems", problems}, {"span", span},
                {"summary", summary()}, {"days", d},           {"left_alone", skipped},
                {"changes", changes.size()}};
}

std::string Applied::summary() const { return joined_summaries(days); }

Check check(const Stores& stores, const json& changes) {
    Check out;
    const QDate today = stores.today();
    if (!changes.is_array()) {
        out.problems.push_back("changes has to be a list of changes.");
        return out;
    }
    if (changes.empty()) {
        out.problems.push_back("There are no changes in that plan, so there is nothing to do.");
        return out;
    }
    if (changes.size() > static_cast<std::size_t>(MAX_CHANGES)) {
        out.problems.push_back("That is " + std::to_string(changes.size()) +
                               " changes in one go. Orvane takes at most 120 at a time, so nothing was changed. A week "
                               "at a time works well.");
        return out;
    }
    std::map<std::string, std::vector<json>> by_day;
    int n = 0;
    for (const json& raw : changes) {
        ++n;
        const std::string lead = "Change " + std::to_string(n) + ": ";
        json c;
        try {
            c = normalize(raw);
        } catch (const PlanningError& e) {
            out.problems.push_back(lead + e.what());
            continue;
        }
        const QDate day = date_of(str(c, "date"));
        if (day < today) {
            out.problems.push_back(lead + day_word(day, today, true) + " (" + str(c, "date") +
                                   ") has already gone. Orvane only plans today and the days ahead.");
            continue;
        }
        if (today.daysTo(day) > MAX_DAYS_AHEAD) {
            out.problems.push_back(lead + str(c, "date") + " is more than 31 days ahead. Orvane plans at most 31 days out.");
            continue;
        }
        c["_n"] = n;
        by_day[str(c, "date")].push_back(std::move(c));
    }
    const QDateTime now = stores.now();
    json kept = json::array();
    for (auto& [date, list] : by_day) {
        DayCheck day(stores, date_of(date), today, now);
        for (json& c : list) {
            bool keep = false;
            const std::string problem = day.take(c, out.skipped, keep);
            if (!problem.empty()) out.problems.push_back("Change " + std::to_string(num(c, "_n")) + ": " + problem);
            else if (keep) kept.push_back(c);
        }
        if (!day.plan.items.empty()) {
            day.finish();
            out.days.push_back(std::move(day.plan));
        }
    }
    if (kept.empty() && out.problems.empty())
        out.problems.push_back("Everything in that plan is already on those days, so there is nothing to change.");
    out.ok = out.problems.empty();
    if (out.ok) out.changes = std::move(kept);
    out.span = span_of(out.days, today);
    return out;
}

json plain_changes(const json& changes) {
    json out = json::array();
    if (!changes.is_array()) return out;
    for (const json& c : changes) {
        if (!c.is_object()) {
            out.push_back(c);
            continue;
        }
        json plain = json::object();
        for (auto it = c.begin(); it != c.end(); ++it)
            if (!(it.key().rfind('_', 0) == 0) && it.key() != "goal_title") plain[it.key()] = it.value();
        out.push_back(std::move(plain));
    }
    return out;
}

// ---------------------------------------------------------------- apply and undo

namespace {

// A write the store refused, with the sentence for the caller.
class WriteRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<Task> find_task(const std::optional<DailyMission>& record, const std::string& id, int* index = nullptr) {
    if (!record || id.empty()) return std::nullopt;
    for (std::size_t i = 0; i < record->tasks.size(); ++i)
        if (record->tasks[i].id == id) {
            if (index) *index = static_cast<int>(i);
            return record->tasks[i];
        }
    return std::nullopt;
}

// Takes a task off: a day after today through the Calendar's removal, today
// out of the record.  True when it came off.
bool take_task_off(const Stores& stores, const std::string& date, const std::string& task_id, bool is_today) {
    MissionStore& store = *stores.mission_store;
    if (!is_today) return stores.writes().remove_task(store, date, task_id, iso_of(stores.today()));
    std::optional<DailyMission> record = store.mission_for(date);
    if (!record) return false;
    auto& tasks = record->tasks;
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.id == task_id; });
    if (it == tasks.end()) return false;
    tasks.erase(it);
    return stores.writes().save_day(store, std::move(*record)).has_value();
}

// Writes one change and appends its undo step to `steps` (a change written
// in two saves appends its step after the first, so a failing second save
// is rolled back with the rest).
void write_one(const Stores& stores, const json& c, json& steps) {
    const std::string kind = str(c, "kind");
    const std::string date = str(c, "date");
    const QDate day = date_of(date);
    const QDate today = stores.today();
    const std::string today_iso = iso_of(today);
    PlanWriter& w = stores.writes();
    json step;
    step["op"] = "";
    step["date"] = date;
    if (kind == "set_mission") {
        if (!stores.mission_store) throw WriteRefused(day_word(day, today, true) + "'s mission would not save.");
        MissionStore& store = *stores.mission_store;
        const std::optional<DailyMission> record = store.mission_for(date);
        const std::string mission = str(c, "mission");
        std::string why;
        if (c.contains("why")) why = str(c, "why");
        else if (record && trim(record->main_goal) == mission) why = record->why;
        step["op"] = "mission";
        step["before"] = json{{"existed", record.has_value()},
                              {"main_goal", record ? record->main_goal : std::string()},
                              {"why", record ? record->why : std::string()},
                              {"no_goal_day", record ? record->no_goal_day : true}};
        const std::string refusal = day_word(day, today, true) + "'s mission would not save.";
        std::optional<DailyMission> written;
        if (day > today) {
            if (!w.plan_mission(store, date, mission, today_iso)) throw WriteRefused(refusal);
            written = store.mission_for(date);
            step["after"] = json{{"main_goal", written ? written->main_goal : mission},
                                 {"why", written ? written->why : std::string()}};
            steps.push_back(step);
        } else {
            written = record;
            if (!written) {
                DailyMission fresh;
                fresh.date = date;
                fresh.status = "active";
                written = fresh;
            }
            written->main_goal = mission;
            written->no_goal_day = false;
        }
        if (!written) throw WriteRefused(refusal);
        written->why = why;
        const std::optional<DailyMission> saved = w.save_day(store, std::move(*written));
        if (!saved) throw WriteRefused(refusal);
        step["after"] = json{{"main_goal", saved->main_goal}, {"why", saved->why}};
        if (day > today) steps.back() = step;
        else steps.push_back(step);
        return;
    }
    if (kind == "add_task") {
        const std::string refusal = quote(str(c, "title")) + " would not go on " + day_word(day, today) + ".";
        if (!stores.mission_store) throw WriteRefused(refusal);
        const std::optional<Task> task = w.add_task(*stores.mission_store, date, str(c, "title"), today_iso);
        if (!task) throw WriteRefused(refusal);
        step["op"] = "task_added";
        step["task_id"] = task->id;
        steps.push_back(step);
        return;
    }
    if (kind == "put_step") {
        const std::string refusal = quote(str(c, "step")) + " would not go on " + day_word(day, today) + ".";
        if (!stores.mission_store) throw WriteRefused(refusal);
        const auto [goal, task] =
            w.put_step(stores.goal_store, *stores.mission_store, str(c, "goal_id"), str(c, "step"), date, today_iso);
        if (!goal || !task) throw WriteRefused(refusal);
        step["op"] = "step_added";
        step["task_id"] = task->id;
        step["goal_id"] = goal->id;
        steps.push_back(step);
        return;
    }
    if (kind == "remove_task") {
        if (!stores.mission_store) throw WriteRefused("A task this plan takes off was already gone.");
        int index = 0;
        const std::optional<Task> task = find_task(stores.mission_store->mission_for(date), str(c, "task_id"), &index);
        if (!task) throw WriteRefused("A task this plan takes off was already gone.");
        if (!take_task_off(stores, date, task->id, day == today))
            throw WriteRefused("A task this plan takes off would not come off.");
        step["op"] = "task_removed";
        step["index"] = index;
        step["task"] = task->to_json();
        steps.push_back(step);
        return;
    }
    if (kind == "add_reminder") {
        const std::string time = str(c, "time");
        const int key = minute_key(time);
        const RepeatWord* r = repeat_of(str(c, "repeat"));
        const std::optional<Reminder> made = w.add_reminder(stores.reminder_store, date, str(c, "text"), key / 60,
                                                            key % 60, r ? r->rule : "", epoch_of(stores.now()));
        if (!made) throw WriteRefused("The reminder at " + time + " would not save; its time may have just gone.");
        step["op"] = "reminder_added";
        step["id"] = made->id;
        steps.push_back(step);
        return;
    }
    if (kind == "add_alarm") {
        const std::string time = str(c, "time");
        const int key = minute_key(time);
        const std::optional<json> made =
            w.add_alarm(stores.engine(), date, str(c, "label"), key / 60, key % 60, epoch_of(stores.now()));
        if (!made) throw WriteRefused("The alarm at " + time + " would not save; its time may have just gone.");
        step["op"] = "alarm_added";
        step["id"] = str(*made, "id");
        steps.push_back(step);
        return;
    }
    if (kind == "set_blocks") {
        if (!stores.config) throw WriteRefused("Time blocks are not available right now.");
        const json before = block_list(planned_for(*stores.config, date));
        const json after = w.set_blocks(*stores.config, date, c.value("blocks", json::array()), today_iso);
        step["op"] = "blocks";
        step["before"] = before;
        step["after"] = block_list(after);
        steps.push_back(step);
        return;
    }
    throw WriteRefused("That is not a change Orvane makes.");
}

// Undoes one step; true when it was taken back.
bool undo_step(const Stores& stores, const json& step, std::vector<std::string>& notes) {
    const std::string op = str(step, "op");
    const std::string date = str(step, "date");
    const QDate day = date_of(date);
    const QDate today = stores.today();
    const std::string W = day_word(day, today, true);
    if (op != "reminder_added" && op != "alarm_added" && day.isValid() && day < today) {
        notes.push_back(W + " has gone, so it was left as it was.");
        return false;
    }
    MissionStore* missions = stores.mission_store;
    PlanWriter& w = stores.writes();
    if (op == "mission") {
        if (!missions) return false;
        std::optional<DailyMission> record = missions->mission_for(date);
        const json after = step.value("after", json::object());
        if (!record || trim(record->main_goal) != trim(str(after, "main_goal"))) {
            notes.push_back(W + "'s mission was changed again since, so it was left.");
            return false;
        }
        const json before = step.value("before", json::object());
        if (before.value("existed", false)) {
            record->main_goal = str(before, "main_goal");
            record->why = str(before, "why");
            record->no_goal_day = before.value("no_goal_day", false);
        } else {
            record->main_goal.clear();
            record->why.clear();
            record->no_goal_day = true;
        }
        return w.save_day(*missions, std::move(*record)).has_value();
    }
    if (op == "task_added" || op == "step_added") {
        bool undone = false;
        if (missions) {
            const std::optional<Task> task = find_task(missions->mission_for(date), str(step, "task_id"));
            if (task && task_done(*task)) {
                notes.push_back(quote(task->title) + " is already done, so it and its step were left.");
                return false;
            }
            if (task) undone = take_task_off(stores, date, task->id, day == today);
        }
        if (op == "step_added" && stores.goal_store) {
            const std::string goal_id = str(step, "goal_id");
            if (!goal_id.empty() && stores.goal_store->get(goal_id)) stores.goal_store->remove(goal_id);
        }
        return undone;
    }
    if (op == "task_removed") {
        if (!missions) return false;
        const json snapshot = step.value("task", json::object());
        if (!snapshot.is_object() || snapshot.empty()) return false;
        std::optional<DailyMission> record = missions->mission_for(date);
        if (!record) {
            DailyMission fresh;
            fresh.date = date;
            fresh.status = "active";
            fresh.no_goal_day = true;
            fresh.tasks.clear();
            record = fresh;
        }
        const Task task = Task::from_json(snapshot);
        if (find_task(record, task.id)) return false;
        const auto at = std::clamp<long long>(step.value("index", 0LL), 0, static_cast<long long>(record->tasks.size()));
        record->tasks.insert(record->tasks.begin() + at, task);
        return w.save_day(*missions, std::move(*record)).has_value();
    }
    if (op == "reminder_added") {
        const std::string id = str(step, "id");
        if (!find_reminder(stores.reminder_store, id)) return false;
        return delete_reminder(stores.reminder_store, id).has_value();
    }
    if (op == "alarm_added") {
        ClockEngine* engine = stores.engine();
        const std::string id = str(step, "id");
        if (!engine || id.empty()) return false;
        return remove_alarm(engine, id).has_value();
    }
    if (op == "blocks") {
        if (!stores.config) return false;
        if (block_pairs(planned_for(*stores.config, date)) != block_pairs(step.value("after", json::array()))) {
            notes.push_back(W + "'s time blocks changed since, or have started, so they were left.");
            return false;
        }
        w.set_blocks(*stores.config, date, step.value("before", json::array()), iso_of(today));
        return true;
    }
    return false;
}

// Undoes the steps newest first and removes the new days left empty.
std::pair<int, std::vector<std::string>> undo_steps(const Stores& stores, const json& steps, const json& new_days) {
    int count = 0;
    std::vector<std::string> notes;
    if (steps.is_array())
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            try {
                if (undo_step(stores, *it, notes)) ++count;
            } catch (const std::exception&) {
                log::infof("plan undo step %s failed: %s", str(*it, "op"), caught_kind());
            }
        }
    if (stores.mission_store && new_days.is_array()) {
        const QDate today = stores.today();
        for (const json& d : new_days) {
            const std::string date = d.is_string() ? d.get<std::string>() : std::string();
            const QDate day = date_of(date);
            if (!day.isValid() || day < today) continue;
            try {
                const std::optional<DailyMission> record = stores.mission_store->mission_for(date);
                if (record && trim(record->main_goal).empty() && record->tasks.empty())
                    stores.mission_store->remove_day(date);
            } catch (const std::exception&) {
                log_caught("plan undo: an empty new day");
            }
        }
    }
    return {count, notes};
}

}  // namespace

Applied apply(const Stores& stores, const json& changes, const std::string& who, const std::string& plan_id,
              ai::AIActionLog* activity_log, const std::string& source, bool confirmed) {
    return apply(stores, check(stores, changes), who, plan_id, activity_log, source, confirmed);
}

Applied apply(const Stores& stores, const Check& checked, const std::string& who, const std::string& plan_id,
              ai::AIActionLog* activity_log, const std::string& source, bool confirmed) {
    Applied out;
    out.days = checked.days;
    out.span = checked.span;
    if (!checked.ok) {
        out.problems = checked.problems;
        return out;
    }
    std::vector<std::string> days;
    for (const json& c : checked.changes) {
        const std::string d = str(c, "date");
        if (std::find(days.begin(), days.end(), d) == days.end()) days.push_back(d);
    }
    std::sort(days.begin(), days.end());
    json new_days = json::array();
    for (const std::string& d : days)
        if (!stores.mission_store || !stores.mission_store->mission_for(d)) new_days.push_back(d);

    json steps = json::array();
    std::map<std::string, int> per_kind;
    for (const json& c : checked.changes) {
        try {
            write_one(stores, c, steps);
            ++per_kind[str(c, "kind")];
        } catch (const std::exception& e) {
            log::warningf("plan %s did not write (%s); rolling back %d step(s)", log_id(plan_id), caught_kind(),
                          static_cast<long long>(steps.size()));
            undo_steps(stores, steps, new_days);
            out.problems.push_back(dynamic_cast<const WriteRefused*>(&e)
                                       ? std::string(e.what())
                                       : std::string("Part of that plan would not write, so everything was put back as "
                                                     "it was."));
            return out;
        }
    }
    out.undo = json{{"version", 1}, {"id", plan_id}, {"who", who}, {"days", days}, {"new_days", new_days}, {"steps", steps}};
    out.ok = true;
    out.written = static_cast<int>(steps.size());
    std::string counts;
    for (const auto& [kind, count] : per_kind) counts += (counts.empty() ? "" : ", ") + kind + "=" + std::to_string(count);
    log::infof("plan %s applied: %d change(s) over %d day(s) %s", log_id(plan_id), static_cast<long long>(out.written),
               static_cast<long long>(days.size()), counts);
    if (activity_log) {
        try {
            activity_log->log("plan", activity_summary(out, who, confirmed), source,
                              json::array({json{{"action", UNDO_ACTION}, {"id", plan_id}, {"undo", out.undo}}}));
        } catch (const std::exception&) {
            log::infof("plan activity entry failed: %s", caught_kind());
        }
    }
    return out;
}

std::string activity_summary(const Applied& applied, const std::string& who, bool confirmed) {
    std::string lead;
    if (!who.empty() && confirmed) lead = "You confirmed " + who + "'s plan for " + applied.span;
    else if (!who.empty()) lead = who + " changed your plan for " + applied.span;
    else lead = "Your plan for " + applied.span + " changed";
    std::string tail;
    for (std::size_t i = 0; i < applied.days.size() && i < 3; ++i) tail += (i ? "; " : "") + applied.days[i].summary;
    if (applied.days.size() > 3) tail += "; and " + std::to_string(applied.days.size() - 3) + " more days";
    return cut_chars(lead + ". " + tail, 200);
}

std::pair<int, std::vector<std::string>> undo(const Stores& stores, const json& record) {
    if (!record.is_object()) return {0, {"There was nothing to undo."}};
    auto result = undo_steps(stores, record.value("steps", json::array()), record.value("new_days", json::array()));
    log::infof("plan %s undone: %d step(s), %d left alone", log_id(str(record, "id")),
               static_cast<long long>(result.first), static_cast<long long>(result.second.size()));
    return result;
}

json sample_plan(const QDate& today) {
    const std::string day = iso_of(today.addDays(1));
    return json::array({
        json{{"kind", "set_mission"}, {"date", day}, {"mission", "Get the launch post drafted"},
             {"why", "The launch is on Friday and the post has to be read by two people first."}},
        json{{"kind", "add_task"}, {"date", day}, {"title", "Outline the launch post"}},
        json{{"kind", "add_task"}, {"date", day}, {"title", "Write the first draft"}},
        json{{"kind", "add_task"}, {"date", day}, {"title", "Send the draft for a read"}},
        json{{"kind", "add_reminder"}, {"at", day + "T09:00"}, {"text", "Open the launch post draft"}},
        json{{"kind", "set_blocks"},
             {"date", day},
             {"blocks", json::array({json{{"label", "Outline"}, {"minutes", 30}},
                                     json{{"label", "Draft"}, {"minutes", 75}},
                                     json{{"label", "Polish"}, {"minutes", 30}}})}},
    });
}

}  // namespace orvane::planning
