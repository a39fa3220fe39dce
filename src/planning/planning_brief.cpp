#include "planning/planning_brief.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/companion_schedule.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "data/task_log.h"
#include "data/task_log_reads.h"
#include "monitor/ai_seam.h"
#include "planning/calendar_days.h"
#include "planning/text_reads.h"

namespace orvane::planning {

const char* const HOW_TO =
    "Read get_days for the days you plan, then send propose_plan with a list of changes. The changes are: "
    "set_mission {date, mission, why}, add_task {date, title}, remove_task {date, task_id}, add_reminder {at: local "
    "YYYY-MM-DDTHH:MM, text, repeat: once, daily or weekdays}, add_alarm {at, label}, set_blocks {date, blocks: "
    "[{label, minutes}]} (replaces the day's time blocks; an empty list takes them off), and put_step {date, "
    "goal_id, step}. Today and the next 31 days only, at most 120 changes at a time. A plan is all or nothing: if "
    "any change is wrong, nothing is written and every problem is named. It waits for the person to confirm it in "
    "Orvane unless they turned that off for you, and they can undo all of it in one press. Settings, blocking and "
    "schedules are not part of planning.";

namespace {

constexpr const char* kSaidNoFocus = "They have not told me what they are focused on right now.";
constexpr const char* kSaidNoHours =
    "I do not know their working hours or days. The hours on file are Orvane's defaults (9:00 to 21:00, every "
    "day), not something they told me.";
constexpr const char* kSaidNoRealistic =
    "They have not said how many focused hours a day is realistic for them. Assume about four, and say so.";
constexpr const char* kSaidNoHarder = "I do not know whether starting or stopping is the harder part of their day.";
constexpr const char* kSaidNoDrift = "They have not said when in the day they usually drift.";
constexpr const char* kSaidNoApps = "They have not named the apps or sites that pull them off track.";
constexpr const char* kSaidNoGoalStore = "Goals are not available right now.";
constexpr const char* kSaidNoGoals = "They have no goals written down, so there is nothing to work back from.";
constexpr const char* kSaidNoGoalDates = "None of their goals has a date.";
constexpr const char* kSaidNothingRecent = "I have nothing from the last 14 days to go on.";
constexpr const char* kSaidNoRhythm =
    "I have not seen enough days to know their rhythm yet, so there are no best focus hours to plan around.";
constexpr const char* kSaidWeekRhythm = "I know their best focus hours across the whole week, not for each weekday.";

struct AnswerWord {
    const char* stored;
    const char* word;
};
constexpr AnswerWord kWords[] = {
    {"start", "starting"},
    {"stop", "stopping"},
    {"both", "both, depending on the day"},
    {"early_morning", "early morning"},
    {"morning", "morning"},
    {"midday", "midday"},
    {"afternoon", "afternoon"},
    {"evening", "evening"},
    {"late_night", "late night"},
    {"varies", "it varies"},
    {"night", "night owl"},
    {"neither", "neither a morning person nor a night owl"},
};

std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
std::string weekday_title(const QDate& d) {
    return d.isValid() ? DAY_TITLES[static_cast<std::size_t>(d.dayOfWeek() - 1)] : "";
}

// A trimmed text, or null when empty.
json text_or_null(const std::string& s) {
    const std::string t = trim(s);
    return t.empty() ? json() : json(t);
}

json word_for(const std::map<std::string, std::string>& answers, const char* heading) {
    const auto it = answers.find(heading);
    if (it == answers.end()) return json();
    const std::string stored = lower(trim(it->second));
    if (stored.empty()) return json();
    for (const AnswerWord& w : kWords)
        if (stored == w.stored) return w.word;
    return stored;
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// A finite number from the first word of the answer ("4 hours" gives 4,
// "about four" nothing); whole numbers stay whole.
json first_number(const std::string& answer) {
    const std::string t = trim(answer);
    const std::string word = t.substr(0, t.find_first_of(" \t\r\n"));
    if (word.empty()) return json();
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return json();
    if (v == std::floor(v) && std::fabs(v) < 1e15) return static_cast<long long>(v);
    return v;
}

// A reader over entries already taken from the task log, so the day
// summaries and the count of earlier tasks share one read of the log.
class LogSnapshot : public TaskLogReader {
public:
    explicit LogSnapshot(std::vector<json> rows) : rows_(std::move(rows)) {}
    std::vector<json> entries() const override { return rows_; }
    void visit_entries(const std::function<void(const json&)>& fn) const override {
        for (const json& e : rows_) fn(e);
    }
    const std::vector<json>& rows() const { return rows_; }

private:
    std::vector<json> rows_;
};

json person_part(const Stores& stores, json& missing) {
    json profile;
    if (stores.profile_store) {
        try {
            profile = stores.profile_store->profile();
        } catch (const std::exception&) {
            profile = json();
        }
    }
    if (!profile.is_object()) profile = json::object();
    const std::map<std::string, std::string> answers = stanzas(str(profile, "user_custom_instructions"));

    json p = json::object();
    p["name"] = text_or_null(str(profile, "display_name"));
    p["focused_on"] = text_or_null(str(profile, "computer_goals"));
    p["long_term"] = text_or_null(str(profile, "long_term_goals"));
    if (p["focused_on"].is_null()) missing.push_back(kSaidNoFocus);

    // The companion's hours; the defaults on all seven days are Orvane's,
    // not the person's.
    json start_raw, end_raw, days_raw;
    if (stores.config) {
        try {
            start_raw = stores.config->get({"chat_widget", "start_time"}, json());
            end_raw = stores.config->get({"chat_widget", "end_time"}, json());
            days_raw = stores.config->get({"chat_widget", "days"}, json());
        } catch (const std::exception&) {
        }
    }
    auto hours_text = [](const json& raw, const char* fallback) {
        std::string t = raw.is_string() ? trim(raw.get<std::string>()) : std::string();
        if (t.empty()) t = fallback;
        const std::string c = clock(std::string_view(t));
        return c.empty() ? t : c;
    };
    const std::string start = hours_text(start_raw, DEFAULT_START);
    const std::string end = hours_text(end_raw, DEFAULT_END);
    const std::optional<std::vector<int>> day_list = companion_schedule::day_numbers(days_raw);
    const bool every_day = !day_list || day_list->size() == 7;
    if (start == clock(std::string_view(DEFAULT_START)) && end == clock(std::string_view(DEFAULT_END)) && every_day) {
        p["hours"] = json();
        missing.push_back(kSaidNoHours);
    } else {
        json names = json::array();
        for (int d = 0; d < 7; ++d)
            if (!day_list || std::find(day_list->begin(), day_list->end(), d) != day_list->end())
                names.push_back(DAY_TITLES[static_cast<std::size_t>(d)]);
        p["hours"] = json{{"start", start}, {"end", end}, {"days", names}, {"from", HOURS_FROM}};
    }

    const auto realistic = answers.find("realistic focused hours per day");
    p["realistic_focused_hours_per_day"] = realistic == answers.end() ? json() : first_number(realistic->second);
    if (p["realistic_focused_hours_per_day"].is_null()) missing.push_back(kSaidNoRealistic);
    p["harder_part"] = word_for(answers, "hardest part of the work day");
    if (p["harder_part"].is_null()) missing.push_back(kSaidNoHarder);
    p["best_work_time"] = word_for(answers, "best work window");
    p["morning_or_night"] = word_for(answers, "chronotype");
    p["usual_drift_time"] = word_for(answers, "usual drift time");
    if (p["usual_drift_time"].is_null()) missing.push_back(kSaidNoDrift);

    json apps = json::array();
    if (const auto it = profile.find("distracting_apps"); it != profile.end() && it->is_array())
        for (const json& a : *it)
            if (a.is_string() && !trim(a.get<std::string>()).empty()) apps.push_back(trim(a.get<std::string>()));
    p["distracting_apps"] = apps.empty() ? json() : apps;
    const auto sites = answers.find("websites the user wants to use less");
    p["sites_to_use_less"] = sites == answers.end() ? json() : text_or_null(sites->second);
    if (p["distracting_apps"].is_null() && p["sites_to_use_less"].is_null()) missing.push_back(kSaidNoApps);

    p["coaching_style"] = text_or_null(str(profile, "preferred_coaching_tone"));
    p["strictness"] = text_or_null(str(profile, "strictness_preference"));
    return p;
}

json goals_part(const Stores& stores, const QDate& today, json& missing) {
    json out = json::array();
    if (!stores.goal_store) {
        missing.push_back(kSaidNoGoalStore);
        return out;
    }
    std::vector<json> roots;
    try {
        roots = stores.goal_store->roots();
    } catch (const std::exception&) {
        return out;  // a failing read: no goals and no sentence
    }
    bool any_date = false;
    try {
        for (const json& g : roots) {
            if (out.size() >= BRIEF_MAX_GOALS) break;
            if (str(g, "status") == GOAL_COMPLETED) continue;
            const std::string id = str(g, "id");
            const std::string target = trim(str(g, "target_date"));
            json row{{"id", id},
                     {"title", str(g, "title")},
                     {"horizon", str(g, "horizon")},
                     {"target_date", target.empty() ? json() : json(target)},
                     {"progress", round2(stores.goal_store->progress(id))}};
            if (!target.empty()) any_date = true;
            const QDate due = date_of(target.substr(0, 10));
            if (target.size() >= 10 && due.isValid()) row["days_left"] = today.daysTo(due);
            const std::vector<json> children = stores.goal_store->children(id);
            json steps = json::array();
            for (std::size_t i = 0; i < children.size() && i < BRIEF_MAX_STEPS; ++i) {
                const std::string st = trim(str(children[i], "target_date"));
                steps.push_back(json{{"id", str(children[i], "id")},
                                     {"title", str(children[i], "title")},
                                     {"target_date", st.empty() ? json() : json(st)},
                                     {"done", str(children[i], "status") == GOAL_COMPLETED}});
            }
            row["steps"] = std::move(steps);
            if (children.size() > BRIEF_MAX_STEPS)
                row["more_steps"] = static_cast<long long>(children.size() - BRIEF_MAX_STEPS);
            out.push_back(std::move(row));
        }
    } catch (const std::exception&) {
        return json::array();
    }
    if (out.empty()) missing.push_back(kSaidNoGoals);
    else if (!any_date) missing.push_back(kSaidNoGoalDates);
    return out;
}

json recent_part(const std::vector<DaySummary>& past, long long waiting, json& missing) {
    json rows = json::array();
    long long planned = 0, done = 0, with_anything = 0, focused_sum = 0;
    struct Slip {
        std::string title;
        long long days = 0;
        std::string last_seen;
        std::size_t first = 0;
    };
    std::unordered_map<std::string, Slip> slips;
    std::size_t order = 0;
    for (const DaySummary& s : past) {
        const long long p = static_cast<long long>(s.tasks.size());
        long long d = 0;
        for (const DayTask& t : s.tasks) {
            if (t.state == TASK_DONE) ++d;
            if (t.state == TASK_NOT_DONE) {
                const std::string key = lower(collapse_white(t.title));
                if (key.empty()) continue;
                auto [it, fresh] = slips.try_emplace(key, Slip{t.title, 0, s.date, order++});
                it->second.days += 1;
                if (s.date > it->second.last_seen) it->second.last_seen = s.date;
            }
        }
        planned += p;
        done += d;
        if (p > 0 || s.focused_minutes > 0) {
            ++with_anything;
            focused_sum += s.focused_minutes;
        }
        rows.push_back(json{{"date", s.date},
                            {"weekday", weekday_title(date_of(s.date))},
                            {"mission", text_or_null(s.mission)},
                            {"tasks_planned", p},
                            {"tasks_done", d},
                            {"focused_minutes", s.focused_minutes}});
    }
    long long p3 = 0, d3 = 0;
    for (std::size_t i = rows.size() >= 3 ? rows.size() - 3 : 0; i < rows.size(); ++i) {
        p3 += rows[i]["tasks_planned"].get<long long>();
        d3 += rows[i]["tasks_done"].get<long long>();
    }
    const bool lighter = p3 >= 3 && d3 * 2 < p3;
    std::string said;
    if (p3 > 0) {
        said = "They finished " + std::to_string(d3) + " of " + std::to_string(p3) + " tasks over the last three days.";
        if (lighter) said += " Plan lighter, not heavier.";
    } else {
        said = "Nothing was planned over the last three days.";
    }
    std::vector<Slip> listed;
    for (auto& [key, s] : slips)
        if (s.days >= 2) listed.push_back(s);
    std::sort(listed.begin(), listed.end(), [](const Slip& a, const Slip& b) {
        if (a.days != b.days) return a.days > b.days;
        if (a.last_seen != b.last_seen) return a.last_seen > b.last_seen;
        return a.first < b.first;
    });
    if (listed.size() > BRIEF_MAX_SLIPPING) listed.resize(BRIEF_MAX_SLIPPING);
    json slipping = json::array();
    for (const Slip& s : listed)
        slipping.push_back(json{{"title", s.title}, {"days_not_done", s.days}, {"last_seen", s.last_seen}});

    if (with_anything == 0) missing.push_back(kSaidNothingRecent);
    return json{{"days", rows},
                {"days_with_anything", with_anything},
                {"tasks_planned", planned},
                {"tasks_done", done},
                {"done_share", planned > 0 ? json(round2(static_cast<double>(done) / static_cast<double>(planned)))
                                           : json()},
                {"average_focused_minutes",
                 with_anything > 0 ? json(std::llround(static_cast<double>(focused_sum) /
                                                      static_cast<double>(with_anything)))
                                   : json()},
                {"lately",
                 json{{"tasks_planned_last_3_days", p3},
                      {"tasks_done_last_3_days", d3},
                      {"plan_lighter", lighter},
                      {"said", said}}},
                {"slipping", slipping},
                {"waiting_from_earlier_days", waiting}};
}

json rhythm_part(const std::optional<RhythmReport>& report, json& missing) {
    if (!report || !report->has_enough_data) {
        missing.push_back(kSaidNoRhythm);
        return json{{"enough_data", false}};
    }
    const RhythmReport& r = *report;
    json best_hours;
    std::vector<int> peaks;
    for (int h : r.peak_focus_hours)
        if (h >= 0 && h <= 23) peaks.push_back(h);
    if (!peaks.empty())
        best_hours = std::to_string(peaks.front()) + ":00 to " + std::to_string(peaks.back() + 1) + ":00";
    std::vector<std::pair<int, long long>> drift = r.drift_events_by_hour;
    std::stable_sort(drift.begin(), drift.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    json drift_hours = json::array();
    for (std::size_t i = 0; i < drift.size() && drift_hours.size() < 3; ++i)
        if (drift[i].first >= 0 && drift[i].first <= 23) drift_hours.push_back(std::to_string(drift[i].first) + ":00");
    json by_weekday = json::object();
    for (const auto& [day, w] : r.by_weekday)
        if (day >= 0 && day <= 6)
            by_weekday[DAY_TITLES[static_cast<std::size_t>(day)]] = std::llround(w.focused_minutes);
    json apps = json::array();
    for (std::size_t i = 0; i < r.top_drift_apps.size() && i < 5; ++i) apps.push_back(r.top_drift_apps[i].first);
    missing.push_back(kSaidWeekRhythm);
    return json{{"enough_data", true},
                {"over_the_last_days", r.window_days > 0 ? r.window_days : 14},
                {"best_focus_hours", best_hours},
                {"best_weekday", text_or_null(r.best_weekday)},
                {"hardest_weekday", text_or_null(r.drift_weekday)},
                {"drift_hours", drift_hours},
                {"focused_minutes_by_weekday", by_weekday},
                {"drift_goes_to_apps", apps}};
}

json item_row(const DayItem& i) {
    json row{{"kind", i.kind}, {"id", i.id}, {"text", i.text}, {"time", minutes_clock(i.start)}, {"state", i.state}};
    if (i.end >= 0 && i.end != i.start) row["until"] = minutes_clock(i.end);
    return row;
}

json fixed_part(const Stores& stores, const std::vector<DaySummary>& ahead, const json& alarms) {
    json every_week = json::array();
    try {
        const json rules = stores.config ? rule_config(*stores.config) : json::object();
        for (const DayItem& i : weekly_items(rules, stores.reminder_store, alarms)) {
            json row{{"kind", i.kind}, {"text", i.text}, {"repeats", i.repeat}, {"time", minutes_clock(i.start)}};
            if (i.end >= 0 && i.end != i.start) row["until"] = minutes_clock(i.end);
            every_week.push_back(std::move(row));
        }
    } catch (const std::exception&) {
    }
    json days = json::array();
    for (const DaySummary& s : ahead) {
        json d{{"date", s.date}, {"weekday", weekday_title(date_of(s.date))}};
        json set_times = json::array();
        for (const DayItem& i : s.timed)
            if (!i.weekly()) set_times.push_back(item_row(i));
        if (!set_times.empty()) d["at_set_times"] = std::move(set_times);
        if (s.blocks.is_array() && !s.blocks.empty()) {
            json blocks = json::array();
            for (const json& b : s.blocks)
                if (b.is_object()) blocks.push_back(json{{"label", str(b, "label")}, {"minutes", b.value("minutes", json(0))}});
            d["time_blocks"] = std::move(blocks);
        }
        if (!s.mission.empty() || !s.tasks.empty()) {
            json titles = json::array();
            for (const DayTask& t : s.tasks) titles.push_back(t.title);
            d["already_planned"] = json{{"mission", text_or_null(s.mission)}, {"tasks", titles}};
        }
        json due = json::array();
        for (const DayGoal& g : s.goals) due.push_back(g.title);
        if (!due.empty()) d["goals_due"] = std::move(due);
        days.push_back(std::move(d));
    }
    return json{{"every_week", every_week}, {"days", days}};
}

std::string value_text(const json& v) {
    if (v.is_null()) return "not known";
    if (v.is_string()) return v.get<std::string>().empty() ? "not known" : v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return to_text(v.get<double>());
    return dump(v, -1, false);
}

std::string joined(const json& list, const char* sep = ", ") {
    std::string out;
    if (!list.is_array()) return out;
    for (const json& v : list) {
        if (!out.empty()) out += sep;
        out += value_text(v);
    }
    return out;
}

std::string rstrip(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

std::map<std::string, std::string> stanzas(std::string_view text) {
    std::map<std::string, std::string> out;
    std::string heading;
    std::vector<std::string> lines;
    bool in_stanza = false;
    auto close = [&] {
        if (!in_stanza) return;
        std::string answer;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) answer += '\n';
            answer += lines[i];
        }
        answer = trim(answer);
        if (!heading.empty() && !answer.empty()) out[heading] = answer;
        lines.clear();
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string line(text.substr(pos, nl - pos));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = nl + 1;
        // "## " at the very start, at least one blank, then the heading.
        if (line.size() > 2 && line[0] == '#' && line[1] == '#' && (line[2] == ' ' || line[2] == '\t')) {
            close();
            std::string h = trim(std::string_view(line).substr(3));
            if (!h.empty() && h.back() == ':') h = trim(std::string_view(h).substr(0, h.size() - 1));
            heading = lower(h);
            in_stanza = true;
            continue;
        }
        if (in_stanza) lines.push_back(line);
        if (nl == text.size()) break;
    }
    close();
    return out;
}

json planning_brief(const Stores& stores) {
    const QDate today = stores.today();
    const QDateTime now = stores.now();
    json missing = json::array();

    // One read of the task log serves the last 14 days, the days ahead and
    // the count of tasks still waiting from earlier days.
    std::optional<LogSnapshot> snapshot;
    long long waiting = 0;
    if (const TaskLogReader* log = stores.task_log()) {
        try {
            std::vector<json> rows;
            log->visit_entries([&rows](const json& e) { rows.push_back(e); });
            snapshot.emplace(std::move(rows));
            waiting = static_cast<long long>(unfinished_earlier_in(snapshot->rows(), iso(today)).size());
        } catch (const std::exception&) {
            snapshot.reset();
            waiting = 0;
        }
    }
    const std::optional<RhythmReport> report = stores.rhythm_report();
    const json alarms = stores.alarms();
    std::vector<std::string> days;
    for (int i = BRIEF_DAYS_BACK; i >= 1; --i) days.push_back(iso(today.addDays(-i)));
    for (int i = 0; i < BRIEF_DAYS_AHEAD; ++i) days.push_back(iso(today.addDays(i)));
    std::vector<DaySummary> summaries_all;
    try {
        DaySources s;
        s.today = iso(today);
        s.now = now;
        s.mission_store = stores.mission_store;
        s.task_log = snapshot ? &*snapshot : nullptr;
        s.goal_store = stores.goal_store;
        s.config = stores.config;
        s.rhythm_report = report ? &*report : nullptr;
        s.reminder_store = stores.reminder_store;
        s.alarms = &alarms;
        summaries_all = summarize_days(days, s);
    } catch (const std::exception&) {
        summaries_all.clear();
    }
    std::vector<DaySummary> past, ahead;
    if (summaries_all.size() == days.size()) {
        past.assign(summaries_all.begin(), summaries_all.begin() + BRIEF_DAYS_BACK);
        ahead.assign(summaries_all.begin() + BRIEF_DAYS_BACK, summaries_all.end());
    } else {
        for (int i = 0; i < BRIEF_DAYS_AHEAD; ++i) {
            DaySummary s;
            s.date = days[static_cast<std::size_t>(BRIEF_DAYS_BACK + i)];
            ahead.push_back(std::move(s));
        }
    }

    json brief = json::object();
    brief["today"] = json{{"date", iso(today)},
                          {"weekday", weekday_title(today)},
                          {"time", std::to_string(now.time().hour()) + ":" +
                                       (now.time().minute() < 10 ? "0" : "") + std::to_string(now.time().minute())}};
    brief["person"] = person_part(stores, missing);
    brief["goals"] = goals_part(stores, today, missing);
    brief["last_14_days"] = recent_part(past, waiting, missing);
    brief["rhythm"] = rhythm_part(report, missing);
    brief["fixed_in_the_next_14_days"] = fixed_part(stores, ahead, alarms);
    json principles = json::array();
    for (const char* p : PRINCIPLES) principles.push_back(p);
    brief["principles"] = std::move(principles);
    brief["how_to_plan"] = HOW_TO;
    log::infof("planning brief built: %d goal(s), %d missing", static_cast<long long>(brief["goals"].size()),
               static_cast<long long>(missing.size()));
    brief["missing"] = std::move(missing);
    return brief;
}

std::string brief_text(const json& b) {
    std::vector<std::string> out;
    const json& today = b.value("today", json::object());
    out.push_back("Today is " + str(today, "weekday") + ", " + str(today, "date") + ", " + str(today, "time") + ".");

    const json person = b.value("person", json::object());
    out.push_back("");
    out.push_back("THE PERSON");
    const std::pair<const char*, const char*> labels[] = {
        {"Name", "name"},
        {"Focused on", "focused_on"},
        {"Long term", "long_term"},
        {"Realistic focused hours a day", "realistic_focused_hours_per_day"},
        {"Harder part", "harder_part"},
        {"Best work time", "best_work_time"},
        {"Morning or night", "morning_or_night"},
        {"Usually drifts", "usual_drift_time"},
        {"Coaching style", "coaching_style"},
        {"Strictness", "strictness"},
    };
    for (const auto& [label, key] : labels) out.push_back(std::string("  ") + label + ": " + value_text(person.value(key, json())));
    const json hours = person.value("hours", json());
    out.push_back("  Hours: " + (hours.is_object() ? str(hours, "start") + " to " + str(hours, "end") + ", " +
                                                        joined(hours.value("days", json::array()))
                                                  : std::string("not known")));
    const json apps = person.value("distracting_apps", json());
    out.push_back("  Distracting apps: " + (apps.is_array() && !apps.empty() ? joined(apps) : std::string("none named")));
    const json sites = person.value("sites_to_use_less", json());
    if (sites.is_string() && !sites.get<std::string>().empty()) out.push_back("  Sites to use less: " + sites.get<std::string>());

    out.push_back("");
    out.push_back("GOALS");
    const json goals = b.value("goals", json::array());
    if (goals.empty()) out.push_back("  none");
    for (const json& g : goals) {
        const json td = g.value("target_date", json());
        const long long pct = static_cast<long long>(g.value("progress", 0.0) * 100.0 + 1e-9);
        out.push_back("  " + str(g, "title") + " (" + (td.is_string() ? td.get<std::string>() : "no date") + ", " +
                      std::to_string(pct) + " percent)");
        for (const json& s : g.value("steps", json::array())) {
            const json sd = s.value("target_date", json());
            out.push_back(std::string("    ") + (s.value("done", false) ? "done" : "step") + ": " + str(s, "title") +
                          " (" + (sd.is_string() ? sd.get<std::string>() : "no date") + ")");
        }
    }

    const json recent = b.value("last_14_days", json::object());
    out.push_back("");
    out.push_back("THE LAST 14 DAYS");
    out.push_back("  " + value_text(recent.value("tasks_done", json(0))) + " of " +
                  value_text(recent.value("tasks_planned", json(0))) + " tasks done over " +
                  value_text(recent.value("days_with_anything", json(0))) + " days with anything on them.");
    const json avg = recent.value("average_focused_minutes", json());
    if (!avg.is_null()) out.push_back("  About " + value_text(avg) + " focused minutes on those days.");
    const json lately = recent.value("lately", json::object());
    if (!str(lately, "said").empty()) out.push_back("  " + str(lately, "said"));
    for (const json& s : recent.value("slipping", json::array()))
        out.push_back("  Keeps slipping: " + str(s, "title") + " (not done on " + value_text(s.value("days_not_done", json(0))) +
                      " days)");
    const long long waiting = recent.value("waiting_from_earlier_days", 0LL);
    if (waiting > 0) out.push_back("  " + std::to_string(waiting) + " tasks from earlier days are still waiting.");

    const json rhythm = b.value("rhythm", json::object());
    out.push_back("");
    out.push_back("RHYTHM");
    if (rhythm.value("enough_data", false)) {
        out.push_back("  Best focus: " + value_text(rhythm.value("best_focus_hours", json())));
        out.push_back("  Best day: " + value_text(rhythm.value("best_weekday", json())) +
                      "; hardest: " + value_text(rhythm.value("hardest_weekday", json())));
        const json drift = rhythm.value("drift_hours", json::array());
        if (drift.is_array() && !drift.empty()) out.push_back("  Drifts most at: " + joined(drift));
    } else {
        out.push_back("  not enough days yet");
    }

    const json fixed = b.value("fixed_in_the_next_14_days", json::object());
    out.push_back("");
    out.push_back("ALREADY FIXED");
    for (const json& w : fixed.value("every_week", json::array()))
        out.push_back(rstrip("  Every week: " + str(w, "text") + ", " + str(w, "repeats") + " " + str(w, "time")));
    for (const json& d : fixed.value("days", json::array())) {
        std::vector<std::string> parts;
        for (const json& i : d.value("at_set_times", json::array()))
            parts.push_back(str(i, "time") + " " + str(i, "kind") + ": " + str(i, "text"));
        const json blocks = d.value("time_blocks", json::array());
        if (blocks.is_array() && !blocks.empty()) parts.push_back(std::to_string(blocks.size()) + " time blocks");
        if (const auto it = d.find("already_planned"); it != d.end() && it->is_object()) {
            const json m = it->value("mission", json());
            std::string part = "planned: " + (m.is_string() ? m.get<std::string>() : std::string("no mission"));
            const json tasks = it->value("tasks", json::array());
            if (tasks.is_array() && !tasks.empty()) part += ", " + std::to_string(tasks.size()) + " tasks";
            parts.push_back(part);
        }
        if (parts.empty()) continue;
        std::string line = "  " + str(d, "weekday") + " " + str(d, "date") + ": ";
        for (std::size_t i = 0; i < parts.size(); ++i) line += (i ? "; " : "") + parts[i];
        out.push_back(line);
    }

    out.push_back("");
    out.push_back("WHAT I DO NOT KNOW");
    for (const json& m : b.value("missing", json::array())) out.push_back("  " + value_text(m));
    out.push_back("");
    out.push_back("PRINCIPLES");
    for (const json& p : b.value("principles", json::array())) out.push_back("  " + value_text(p));

    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) text += '\n';
        text += out[i];
    }
    return text;
}

}  // namespace orvane::planning
