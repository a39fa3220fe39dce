#include "ai/situation.h"

#include <QMetaMethod>
#include <algorithm>
#include <cmath>
#include <functional>

#include "ai/utf8_prefix.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/capture_reads.h"
#include "data/goal_reads.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/planning_reads.h"
#include "data/task_in_hand.h"
#include "monitor/ai_seam.h"

namespace orvane::ai {

namespace {

constexpr std::size_t kEarlierItems = 30;
constexpr std::size_t kReminderRows = 5;
constexpr std::size_t kRecentCaptures = 5;
constexpr std::size_t kCaptureChars = 120;
constexpr std::size_t kMemories = 8;
constexpr std::size_t kTaskRows = 8;

std::string lower_stripped(const std::string& s) { return to_lower_ascii(trim(s)); }

bool done_status(const std::string& status) {
    const std::string s = lower_stripped(status);
    return s == "completed" || s == "done";
}

// Whole minutes as a count; fractions dropped, nonsense is 0.
long long whole(double v) { return std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<long long>(v) : 0; }

// Runs one section's reader; whatever it throws leaves the section as it
// stands (its empty form, or as far as it got).
void guarded_section(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        log_caught("situation: section reader");
    }
}

json empty_mission() {
    return json{{"exists", false}, {"goal", ""},      {"no_goal_day", false}, {"why", ""},
                {"energy", 0},     {"status", ""},    {"complete", false},    {"tasks", json::array()},
                {"done", 0},       {"total", 0},      {"in_hand", ""},        {"up_next", json::array()}};
}

void read_mission(json& out, MissionStore& missions, const std::string& date) {
    const auto day = missions.mission_for(date);
    if (!day) return;
    json rows = json::array();
    int done = 0;
    for (const auto& t : day->tasks) {
        json row = json::object();
        row["title"] = t.title;
        row["status"] = t.status.empty() ? std::string("pending") : t.status;
        row["goal_id"] = t.goal_id;
        row["estimated_minutes"] = t.estimated_minutes;
        if (done_status(row["status"].get<std::string>())) ++done;
        rows.push_back(std::move(row));
    }
    out["exists"] = true;
    out["goal"] = day->main_goal;
    out["no_goal_day"] = day->no_goal_day;
    out["why"] = day->why;
    out["energy"] = day->energy_level;
    out["status"] = day->status.empty() ? std::string("active") : day->status;
    out["complete"] = (!rows.empty() && done == static_cast<int>(rows.size())) || done_status(day->status);
    out["total"] = rows.size();
    out["done"] = done;
    out["tasks"] = std::move(rows);
    if (!done_status(day->status)) {
        out["in_hand"] = in_hand_title(day->tasks);
        json next = json::array();
        for (const auto& t : up_next(day->tasks, 2)) next.push_back(title_of(t));
        out["up_next"] = std::move(next);
    }
}

void read_earlier(json& out, MissionStore& missions) {
    TaskLogObserver* log = missions.task_log();
    if (!log) return;
    const json waiting = log->unfinished_earlier();
    if (!waiting.is_array()) return;
    json items = json::array();
    for (const auto& e : waiting) {
        if (items.size() >= kEarlierItems) break;
        items.push_back({{"title", get_str(e, "title")}, {"date", get_str(e, "date")}});
    }
    out["total"] = waiting.size();
    out["items"] = std::move(items);
}

void read_roadmap(json& out, const GoalReader& goals) {
    json roots = json::array();
    for (const auto& g : goals.roots()) {
        long long pct = 0;
        // A goal whose progress cannot be read shows 0 %.
        guarded_section([&] { pct = std::llround(goals.progress(get_str(g, "id")) * 100.0); });
        roots.push_back({{"title", get_str(g, "title")},
                         {"horizon", get_str(g, "horizon")},
                         {"status", get_str(g, "status")},
                         {"pct", pct}});
    }
    out["roots"] = std::move(roots);
    out["digest"] = goals.roadmap_digest();
    json leaves = json::array();
    for (const auto& g : goals.all()) {
        const std::string id = get_str(g, "id");
        if (lower_stripped(get_str(g, "status")) == "completed" || !goals.children(id).empty()) continue;
        leaves.push_back({{"title", get_str(g, "title")}, {"goal_id", id}, {"horizon", get_str(g, "horizon")}});
    }
    out["leaf_todo"] = std::move(leaves);
}

void read_reminders(json& out, const ReminderReader& reminders, double now) {
    std::vector<json> rows;
    for (const auto& r : reminders.pending())
        rows.push_back({{"content", get_str(r, "content")}, {"fire_at", get_num(r, "fire_at", 0.0)}});
    // Without a fire time a reminder sorts first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const json& a, const json& b) { return a["fire_at"].get<double>() < b["fire_at"].get<double>(); });
    json overdue = json::array(), upcoming = json::array();
    for (auto& r : rows) {
        const double at = r["fire_at"].get<double>();
        (at != 0.0 && at <= now ? overdue : upcoming).push_back(std::move(r));
    }
    out["pending_count"] = rows.size();
    out["next"] = !overdue.empty() ? overdue[0] : !upcoming.empty() ? upcoming[0] : json();
    if (overdue.size() > kReminderRows) overdue.erase(overdue.begin() + kReminderRows, overdue.end());
    if (upcoming.size() > kReminderRows) upcoming.erase(upcoming.begin() + kReminderRows, upcoming.end());
    out["overdue"] = std::move(overdue);
    out["upcoming"] = std::move(upcoming);
}

void read_brain_dump(json& out, const BrainDumpReader& dump) {
    std::vector<json> open = dump.records(std::string("open"));
    json by_category = json::object();
    for (const auto& item : open) {
        std::string cat = get_str(item, "category");
        if (cat.empty()) cat = "note";
        by_category[cat] = by_category.value(cat, 0) + 1;
    }
    std::stable_sort(open.begin(), open.end(), [](const json& a, const json& b) {
        return get_num(a, "created_at") > get_num(b, "created_at");
    });
    json recent = json::array();
    for (const auto& item : open) {
        if (recent.size() >= kRecentCaptures) break;
        std::string cat = get_str(item, "category");
        recent.push_back({{"content", utf8_prefix(get_str(item, "content"), kCaptureChars)},
                          {"category", cat.empty() ? std::string("note") : cat}});
    }
    out["open_count"] = open.size();
    out["by_category"] = std::move(by_category);
    out["recent"] = std::move(recent);
}

}  // namespace

json build_snapshot(const SituationStores& stores, std::optional<double> at) {
    const double t = at ? *at : orvane::now();
    const std::string date = local_from_epoch(t).date().toString(Qt::ISODate).toStdString();
    json snap = json::object();
    snap["now"] = {{"ts", t}, {"date", date}};

    json mission = empty_mission();
    if (stores.missions) guarded_section([&] { read_mission(mission, *stores.missions, date); });
    snap["mission"] = std::move(mission);

    json earlier{{"total", 0}, {"items", json::array()}};
    if (stores.missions) guarded_section([&] {
            json e = earlier;
            read_earlier(e, *stores.missions);
            earlier = std::move(e);
        });
    snap["earlier"] = std::move(earlier);

    const json empty_roadmap{{"roots", json::array()}, {"digest", ""}, {"leaf_todo", json::array()}};
    json roadmap = empty_roadmap;
    if (stores.goals) guarded_section([&] {
            json r = empty_roadmap;
            read_roadmap(r, *stores.goals);
            roadmap = std::move(r);
        });
    snap["roadmap"] = std::move(roadmap);

    const json empty_reminders{
        {"pending_count", 0}, {"overdue", json::array()}, {"upcoming", json::array()}, {"next", nullptr}};
    json reminders = empty_reminders;
    if (stores.reminders) guarded_section([&] {
            json r = empty_reminders;
            read_reminders(r, *stores.reminders, t);
            reminders = std::move(r);
        });
    snap["reminders"] = std::move(reminders);

    const json empty_dump{{"open_count", 0}, {"by_category", json::object()}, {"recent", json::array()}};
    json dump = empty_dump;
    if (stores.brain_dump) guarded_section([&] {
            json d = empty_dump;
            read_brain_dump(d, *stores.brain_dump);
            dump = std::move(d);
        });
    snap["brain_dump"] = std::move(dump);

    json learning{{"due", 0}, {"new", 0}, {"total", 0}, {"reviewed_today", 0}};
    if (stores.learning) guarded_section([&] {
            const LearningCounts counts = stores.learning->counts(t);
            const LearningDaily daily = stores.learning->daily_counts();
            learning = {{"due", counts.due},
                        {"new", counts.fresh},
                        {"total", counts.total},
                        {"reviewed_today", daily.reviews}};
        });
    snap["learning"] = std::move(learning);

    json stats{{"focused_minutes", 0}, {"distracted_minutes", 0}, {"nudges_sent", 0}, {"tasks_completed", 0}};
    if (stores.missions) guarded_section([&] {
            const DailyStats s = stores.missions->get_stats(date);
            stats = {{"focused_minutes", whole(s.focused_minutes)},
                     {"distracted_minutes", whole(s.distracted_minutes)},
                     {"nudges_sent", s.nudges_sent},
                     {"tasks_completed", s.tasks_completed}};
        });
    snap["stats"] = std::move(stats);

    json self_care{{"breaks_today", 0}};
    json dnd{{"paused", false}, {"until_ts", 0.0}};
    if (stores.config) {
        guarded_section([&] {
            self_care["breaks_today"] = orvane::settings::self_care_breaks_on(*stores.config, date);
        });
        guarded_section([&] {
            const double until = orvane::settings::pause_until.get(*stores.config);
            dnd = {{"paused", until > t}, {"until_ts", until}};
        });
    }
    snap["self_care"] = std::move(self_care);
    snap["dnd"] = std::move(dnd);

    json profile;
    json memory = json::array();
    if (stores.profiles) {
        guarded_section([&] { profile = stores.profiles->profile(); });
        guarded_section([&] {
            const json items = stores.profiles->memory("active");
            json texts = json::array();
            if (items.is_array())
                for (const auto& m : items) {
                    if (texts.size() >= kMemories) break;
                    const std::string text = trim(get_str(m, "content"));
                    if (get_str(m, "confidence") == "user_confirmed" && !text.empty()) texts.push_back(text);
                }
            memory = std::move(texts);
        });
    }
    snap["profile"] = std::move(profile);
    snap["memory"] = std::move(memory);
    return snap;
}

std::string relative_time(double t, double now) {
    if (t == 0.0) return {};
    const double delta = t - now;
    const long long secs = whole(std::fabs(delta));
    std::string span;
    if (secs < 3600) span = std::to_string(std::max(1LL, secs / 60)) + "m";
    else if (secs < 86400) span = std::to_string(secs / 3600) + "h";
    else span = std::to_string(secs / 86400) + "d";
    return delta < 0 && secs > 0 ? span + " ago" : "in " + span;
}

std::string render_prompt_block(const json& snap) {
    if (!snap.is_object() || snap.empty()) return {};
    const auto section = [&](const char* key) {
        const auto it = snap.find(key);
        return it != snap.end() && it->is_object() ? *it : json::object();
    };
    const auto list = [](const json& s, const char* key) {
        const auto it = s.find(key);
        return it != s.end() && it->is_array() ? *it : json::array();
    };
    const double now = get_num(section("now"), "ts", orvane::now());
    std::vector<std::string> lines;
    const auto line = [&](const std::string& s) { lines.push_back("  " + s); };
    const auto row = [&](const std::string& s) { lines.push_back("    " + s); };

    const json m = section("mission");
    if (get_bool(m, "exists")) {
        const std::string goal = trim(get_str(m, "goal"));
        if (!goal.empty()) {
            std::string s = "Today's mission: " + goal;
            const std::string why = trim(get_str(m, "why"));
            if (!why.empty()) s += " (why: " + why + ")";
            line(s);
        } else {
            line("Today's mission: none set (a mission is optional; they work from their task list).");
        }
        const json tasks = list(m, "tasks");
        if (!tasks.empty()) {
            line("Tasks, in their order: " +
                 (get_bool(m, "complete") ? std::string("all done")
                                          : std::to_string(get_int(m, "done")) + "/" +
                                                std::to_string(get_int(m, "total", static_cast<long long>(tasks.size()))) +
                                                " tasks done"));
            std::size_t n = 0;
            for (const auto& t : tasks) {
                if (n++ >= kTaskRows) break;
                row(std::string(done_status(get_str(t, "status")) ? "[x] " : "[ ] ") + get_str(t, "title"));
            }
        }
        const std::string in_hand = get_str(m, "in_hand");
        if (!in_hand.empty()) line("Task in hand right now: " + in_hand);
        std::string next;
        for (const auto& t : list(m, "up_next")) {
            if (!t.is_string()) continue;
            if (!next.empty()) next += "; ";
            next += t.get<std::string>();
        }
        if (!next.empty()) line("Up next: " + next);
    } else {
        line(NO_MISSION_LINE);
    }

    const json earlier = section("earlier");
    const long long total = get_int(earlier, "total");
    if (total > 0) {
        line("Waiting from earlier days (left unfinished, their own words, newest first; " + std::to_string(total) +
             " in all):");
        const json items = list(earlier, "items");
        for (const auto& e : items) row("- " + get_str(e, "title") + " (" + get_str(e, "date") + ")");
        if (total > static_cast<long long>(items.size()))
            row("... and " + std::to_string(total - static_cast<long long>(items.size())) + " older ones not shown");
    }

    const std::string digest = get_str(section("roadmap"), "digest");
    if (!digest.empty()) line("Goals: " + digest);

    const json rem = section("reminders");
    if (const long long pending = get_int(rem, "pending_count"); pending > 0) {
        std::string s = "Reminders: " + std::to_string(pending) + " pending";
        const json next = rem.value("next", json());
        if (next.is_object())
            s += " (next: " + get_str(next, "content") + " " + relative_time(get_num(next, "fire_at"), now) + ")";
        if (const auto overdue = list(rem, "overdue").size(); overdue > 0)
            s += ", " + std::to_string(overdue) + " overdue";
        line(s);
    }

    if (const long long open = get_int(section("brain_dump"), "open_count"); open > 0)
        line("Brain dump: " + std::to_string(open) + " open notes");

    const json learning = section("learning");
    if (get_int(learning, "due") > 0 || get_int(learning, "reviewed_today") > 0)
        line("Learning: " + std::to_string(get_int(learning, "due")) + " cards due, " +
             std::to_string(get_int(learning, "reviewed_today")) + " reviewed today");

    const json stats = section("stats");
    const long long focused = get_int(stats, "focused_minutes");
    const long long distracted = get_int(stats, "distracted_minutes");
    if (focused > 0 || distracted > 0)
        line("Today so far: " + std::to_string(focused) + "m focused, " + std::to_string(distracted) +
             "m distracted, " + std::to_string(get_int(stats, "nudges_sent")) + " nudges");

    if (const long long breaks = get_int(section("self_care"), "breaks_today"); breaks > 0)
        line("Self-care: " + std::to_string(breaks) + " break(s) taken today");

    const json dnd = section("dnd");
    if (get_bool(dnd, "paused"))
        line("Do Not Disturb is ON (" + relative_time(get_num(dnd, "until_ts"), now) + ")");

    if (lines.empty()) return {};
    std::string out = SITUATION_HEADER;
    for (const auto& l : lines) out += "\n" + l;
    return out;
}

// --- The service

SituationService::SituationService(SituationStores stores, int debounce_ms, QObject* parent)
    : QObject(parent), stores_(stores) {
    debounce_.setSingleShot(true);
    // Exactly the interval after the last change, never a little early.
    debounce_.setTimerType(Qt::PreciseTimer);
    debounce_.setInterval(std::max(0, debounce_ms));
    connect(&debounce_, &QTimer::timeout, this, &SituationService::situation_changed);
    // A store tells its changes through Qt signals when it is a Qt object;
    // a reader that knows nothing (the base readers of data/*_reads.h) has
    // none.
    const auto qobject = [](const auto* p) -> const QObject* { return p ? dynamic_cast<const QObject*>(p) : nullptr; };
    watch(qobject(stores.missions), {"mission_changed", "stats_changed"});
    watch(qobject(stores.goals), {"changed"});
    watch(qobject(stores.reminders), {"reminder_added", "reminder_updated", "reminder_removed"});
    watch(qobject(stores.brain_dump), {"item_added", "item_updated", "item_removed", "items_cleared"});
    watch(qobject(stores.learning), {"items_changed", "item_added", "item_updated", "item_removed"});
    watch(qobject(stores.profiles), {"profile_changed", "memory_changed"});
}

void SituationService::watch(const QObject* store, std::initializer_list<const char*> signal_names) {
    if (!store) return;
    const QMetaObject* meta = store->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("store_changed()"));
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Signal) continue;
        for (const char* name : signal_names)
            if (m.name() == name) connect(store, m, this, slot);
    }
}

void SituationService::store_changed() { debounce_.start(); }

}  // namespace orvane::ai
