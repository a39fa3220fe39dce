// The companion's own moments: the end-of-day message (a weekly
// retrospective, a compassion message on an unfinished day, the model's
// reflection or the rule-built text, in that order), the calm-down line and
// the weekly rhythm refresh.  Each gathers what the stores hold into one
// context record, asks one router operation and falls back when nothing
// comes back; the local and rule-based providers answer none of these, so
// in fully local mode the fallbacks speak.
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/ai_engine.h"
#include "ai/ai_state.h"
#include "ai/conversation_store.h"
#include "ai/situation.h"
#include "ai/store_reads.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/capture_reads.h"
#include "data/mission_store.h"
#include "data/rhythm.h"

namespace orvane::ai {

using store_reads::guarded;

namespace {

constexpr std::size_t kDayEvents = 15;
constexpr int kWeekDays = 7;
constexpr std::size_t kRecentMessages = 30;
constexpr std::size_t kUserMessages = 6;
constexpr double kCatchUpSeconds = 691200;  // 8 days
constexpr double kMinGapSeconds = 518400;   // 6 days
constexpr double kWeekSeconds = 604800;
constexpr double kMinWeekFocus = 5;
constexpr int kRhythmMinDays = 3;
constexpr int kRhythmMaxDays = 60;
constexpr std::size_t kGroundingMemories = 3;

constexpr const char* kRuleHead =
    "Couldn't reach the cloud for a full reflection, so here's the quick local version of your day:";
constexpr const char* kRuleAllDone = "Solid work closing it out. Rest up.";
constexpr const char* kRuleSomeDone = "Whatever you got to today counts. Tomorrow's a fresh start.";
constexpr const char* kExtrasHead = "Also today across the app:";

constexpr std::array<const char*, 5> kGroundingFallbacks = {
    "Got it.  Going quiet.  No nudges, no overlays, nothing.",
    "Stepping back.  I'll be here whenever you're ready.",
    "Quieting down.  Take whatever you need.",
    "Okay, hands off.  Nothing in your face until you come back.",
    "I've got the door.  Go.",
};

std::string lowered(const std::string& s) { return to_lower_ascii(trim(s)); }

bool finished(const std::string& status) {
    const std::string s = lowered(status);
    return s == "completed" || s == "done";
}

json string_list(const std::vector<std::string>& items) {
    json out = json::array();
    for (const auto& s : items) out.push_back(s);
    return out;
}

// A router answer, or nothing when it failed (logged with `what`).
template <class R>
std::optional<R> asked(const char* what, const std::function<std::optional<R>()>& ask) {
    try {
        return ask();
    } catch (const std::exception& e) {
        log::warningf("%s provider error: %s", what, e.what());
    } catch (...) {
        log::warningf("%s provider error: %s", what, caught_kind());
    }
    return std::nullopt;
}

std::optional<std::string> non_empty(std::optional<std::string> text) {
    if (text && !trim(*text).empty()) return text;
    return std::nullopt;
}

// The situation's lines about the rest of the app, or "".
std::string app_extras(const SituationService& situation) {
    json snap;
    guarded("reflection: situation snapshot", [&] { snap = situation.snapshot(); });
    if (!snap.is_object()) return {};
    const auto section = [&](const char* key) {
        const auto it = snap.find(key);
        return it != snap.end() && it->is_object() ? *it : json::object();
    };
    std::vector<std::string> lines;
    if (const long long n = get_int(section("learning"), "reviewed_today"); n > 0)
        lines.push_back("  - Learning: " + std::to_string(n) + " card(s) reviewed today");
    if (const long long n = get_int(section("reminders"), "pending_count"); n > 0)
        lines.push_back("  - Reminders: " + std::to_string(n) + " still scheduled");
    if (const std::string digest = get_str(section("roadmap"), "digest"); !digest.empty())
        lines.push_back("  - Goals: " + digest);
    if (const long long n = get_int(section("brain_dump"), "open_count"); n > 0)
        lines.push_back("  - Brain dump: " + std::to_string(n) + " open note(s)");
    if (lines.empty()) return {};
    std::string out = kExtrasHead;
    for (const auto& l : lines) out += "\n" + l;
    return out;
}

bool day_has_signal(const json& ctx) {
    return !get_str(ctx, "main_goal").empty() || !ctx.value("recent_activity", json::array()).empty() ||
           !ctx.value("today_stats", json::object()).empty();
}

}  // namespace

// ------------------------------------------------------------ day context

json AIEngine::build_day_context(const ::orvane::ProfileStore* profiles, const MissionStore* missions) const {
    json ctx = json::object();
    ctx["main_goal"] = "";
    DayReading reading;
    if (missions) guarded("reflection: day read", [&] { reading = missions->read_day(store_reads::today_iso()); });
    if (reading.day) {
        ctx["main_goal"] = reading.day->main_goal;
        ctx["no_goal_day"] = is_no_goal_day(*reading.day);
    }
    ctx["mission_why"] = reading.day ? reading.day->why : std::string();
    if (reading.day) ctx["mission_status"] = reading.day->status.empty() ? std::string("active") : reading.day->status;
    json tasks = json::array();
    if (reading.day)
        for (const auto& t : reading.day->tasks) tasks.push_back(t.to_json());
    ctx["tasks"] = std::move(tasks);
    ctx["today_stats"] = reading.stats ? reading.stats->to_json() : json::object();
    json activity = json::array();
    const std::size_t from = reading.events.size() > kDayEvents ? reading.events.size() - kDayEvents : 0;
    for (std::size_t i = from; i < reading.events.size(); ++i)
        activity.push_back({{"app_name", reading.events[i].app_name},
                            {"classification", reading.events[i].classification},
                            {"notes", reading.events[i].notes}});
    ctx["recent_activity"] = std::move(activity);
    ctx["profile"] = store_reads::profile_record(profiles);
    ctx["memories"] = string_list(store_reads::confirmed_memories(profiles));
    ctx["app"] = "";
    ctx["window_title"] = "";
    return ctx;
}

// ------------------------------------------------------------ end of day

std::optional<std::string> AIEngine::generate_daily_reflection_message(const DayStores& stores) {
    json ctx = build_day_context(stores.profiles, stores.missions);
    if (stores.situation) {
        const std::string extras = app_extras(*stores.situation);
        if (!extras.empty()) ctx["app_extras"] = extras;
    }
    if (!day_has_signal(ctx)) {
        log::info("Daily reflection skipped - no signal to reflect on.");
        return std::nullopt;
    }
    if (auto weekly = maybe_run_weekly_retrospective(stores)) return weekly;

    const std::string status = get_str(ctx, "mission_status");
    if (orvane::settings::compassion_mode_enabled.get(config_) && !trim(get_str(ctx, "main_goal")).empty() &&
        !trim(status).empty() && !finished(status)) {
        if (auto text = non_empty(asked<std::string>("generate_compassion_message",
                                                     [&] { return providers().generate_compassion_message(ctx); })))
            return text;
    }
    if (auto text = non_empty(asked<std::string>("generate_reflection_message",
                                                 [&] { return providers().generate_reflection_message(ctx); })))
        return text;
    return rule_based_reflection(ctx);
}

std::string AIEngine::rule_based_reflection(const json& ctx) {
    std::vector<std::string> lines = {kRuleHead};
    const std::string goal = trim(get_str(ctx, "main_goal"));
    if (!goal.empty()) lines.push_back("\u2022 Mission: " + goal);
    const json tasks = ctx.value("tasks", json::array());
    std::size_t total = 0, done = 0;
    if (tasks.is_array())
        for (const auto& t : tasks) {
            ++total;
            if (finished(get_str(t, "status"))) ++done;
        }
    const bool all_done = total > 0 && done == total;
    if (total > 0)
        lines.push_back("\u2022 Tasks: " + std::to_string(done) + " of " + std::to_string(total) + " done" +
                        (all_done ? ", all wrapped up, nice." : ""));
    const double focused = get_num(ctx.value("today_stats", json::object()), "focused_minutes");
    const long long minutes = std::isfinite(focused) && std::fabs(focused) < 1e15 ? static_cast<long long>(focused) : 0;
    if (minutes > 0) lines.push_back("\u2022 Focused time today: about " + std::to_string(minutes) + " min");
    const std::string extras = get_str(ctx, "app_extras");
    std::size_t start = 0;
    while (start <= extras.size()) {
        std::size_t nl = extras.find('\n', start);
        if (nl == std::string::npos) nl = extras.size();
        const std::string line = trim(extras.substr(start, nl - start));
        start = nl + 1;
        if (line.empty() || lowered(line).rfind("also today", 0) == 0) continue;
        const std::size_t body = line.find_first_not_of("- \t");
        if (body != std::string::npos) lines.push_back("\u2022 " + line.substr(body));
    }
    lines.push_back(all_done ? kRuleAllDone : kRuleSomeDone);
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// ------------------------------------------------------------ the week

std::optional<std::string> AIEngine::maybe_run_weekly_retrospective(const DayStores& stores) {
    if (!orvane::settings::weekly_retrospective_enabled.get(config_)) return std::nullopt;
    const int target = orvane::settings::weekly_retrospective_weekday.get(config_);
    const double last = orvane::settings::last_weekly_retrospective_at.get(config_);
    const double t = orvane::now();
    const bool catch_up = last > 0 && t - last > kCatchUpSeconds;
    const int weekday = local_from_epoch(t).date().dayOfWeek() - 1;  // Monday 0
    if (weekday != target && !catch_up) return std::nullopt;
    if (last > 0 && t - last < kMinGapSeconds) {
        log::infof("Weekly retrospective skipped - last run %.1f days ago", (t - last) / 86400.0);
        return std::nullopt;
    }
    const json ctx = build_weekly_context(stores);
    if (get_int(ctx, "missions_set") == 0 && get_num(ctx, "week_focused_minutes") < kMinWeekFocus &&
        ctx.value("recent_user_messages", json::array()).empty()) {
        log::info("Weekly retrospective skipped - no week-shape signal yet.");
        return std::nullopt;
    }
    auto text = non_empty(asked<std::string>("generate_weekly_retrospective",
                                             [&] { return providers().generate_weekly_retrospective(ctx); }));
    if (!text) return std::nullopt;
    guarded("weekly retrospective stamp", [&] { orvane::settings::last_weekly_retrospective_at.set(config_, t); });
    log::infof("Weekly retrospective generated (%d chars)", static_cast<int>(char_count(*text)));
    return text;
}

std::optional<std::string> AIEngine::generate_weekly_retrospective_now(const DayStores& stores) {
    const json ctx = build_weekly_context(stores);
    return non_empty(asked<std::string>("generate_weekly_retrospective",
                                        [&] { return providers().generate_weekly_retrospective(ctx); }));
}

json AIEngine::build_weekly_context(const DayStores& stores) const {
    long long set = 0, completed = 0, abandoned = 0;
    double focused = 0, distracted = 0;
    std::vector<json> history;
    if (stores.missions)
        guarded("weekly context: days", [&] {
            const QDate today = local_now().date();
            for (int i = 0; i < kWeekDays; ++i) {
                const std::string date = today.addDays(-i).toString(Qt::ISODate).toStdString();
                const DayReading r = stores.missions->read_day(date);
                if (!r.day) continue;
                ++set;
                const std::string status = lowered(r.day->status);
                if (status == "completed" || status == "done") ++completed;
                else if (status == "abandoned") ++abandoned;
                history.push_back({{"date", date},
                                   {"main_goal", r.day->main_goal},
                                   {"why", r.day->why},
                                   {"status", r.day->status.empty() ? std::string("active") : r.day->status}});
                if (r.stats) {
                    focused += r.stats->focused_minutes;
                    distracted += r.stats->distracted_minutes;
                }
            }
        });
    std::stable_sort(history.begin(), history.end(),
                     [](const json& a, const json& b) { return get_str(a, "date") < get_str(b, "date"); });

    json ctx = json::object();
    ctx["missions_set"] = set;
    ctx["missions_completed"] = completed;
    ctx["missions_abandoned"] = abandoned;
    ctx["mission_history"] = history;
    ctx["week_focused_minutes"] = focused;
    ctx["week_distracted_minutes"] = distracted;

    json insights = json::array();
    std::string peak, best, drift;
    double rate = 0;
    const RhythmReader& rhythm_reader = stores.rhythm ? *stores.rhythm : rhythm();
    guarded("weekly context: rhythm", [&] {
        const auto latest = rhythm_reader.latest();
        if (!latest || !latest->is_object()) return;
        const RhythmReport report = RhythmReport::from_json(*latest);
        for (const auto& s : report.insights) insights.push_back(s);
        peak = format_hours_label(report.peak_focus_hours);
        best = report.best_weekday;
        drift = report.drift_weekday;
        rate = report.mission_completion_rate;
    });
    ctx["rhythm_insights"] = std::move(insights);
    ctx["rhythm_peak_focus_label"] = peak;
    ctx["rhythm_best_weekday"] = best;
    ctx["rhythm_drift_weekday"] = drift;
    ctx["rhythm_completion_rate"] = rate;

    json open_counts = json::object();
    long long done_week = 0;
    if (stores.brain_dump)
        guarded("weekly context: brain dump", [&] {
            json counts = json::object();
            long long done = 0;
            const double since = orvane::now() - kWeekSeconds;
            for (const auto& item : stores.brain_dump->records(std::nullopt)) {
                std::string status = get_str(item, "status");
                if (status.empty()) status = "open";
                if (status == "open") {
                    std::string cat = get_str(item, "category");
                    if (cat.empty()) cat = "note";
                    counts[cat] = counts.value(cat, 0) + 1;
                } else if (status == "done" && get_num(item, "updated_at") >= since) {
                    ++done;
                }
            }
            open_counts = std::move(counts);
            done_week = done;
        });
    ctx["brain_dump_open_counts"] = std::move(open_counts);
    ctx["brain_dump_completed_week"] = done_week;

    json said = json::array();
    if (stores.conversation)
        guarded("weekly context: conversation", [&] {
            std::vector<std::string> mine;
            for (const auto& m : stores.conversation->recent(static_cast<int>(kRecentMessages)))
                if (get_str(m, "role") == "user") mine.push_back(get_str(m, "content"));
            const std::size_t from = mine.size() > kUserMessages ? mine.size() - kUserMessages : 0;
            for (std::size_t i = from; i < mine.size(); ++i) said.push_back(mine[i]);
        });
    ctx["recent_user_messages"] = std::move(said);
    ctx["profile"] = store_reads::profile_record(stores.profiles);
    ctx["memories"] = string_list(store_reads::confirmed_memories(stores.profiles));
    ctx["app"] = "";
    ctx["window_title"] = "";
    return ctx;
}

// ------------------------------------------------------------ compassion

std::optional<std::string> AIEngine::generate_compassion_message_now(const ::orvane::ProfileStore* profiles,
                                                                     const MissionStore* missions) {
    json ctx = build_day_context(profiles, missions);
    if (!ctx.contains("mission_status")) ctx["mission_status"] = "active";
    return non_empty(asked<std::string>("generate_compassion_message",
                                        [&] { return providers().generate_compassion_message(ctx); }));
}

// ------------------------------------------------------------ rhythm

std::optional<json> AIEngine::refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                                 const ::orvane::ProfileStore* profiles, std::optional<int> window_days,
                                                 const RhythmAnalysis& analysis) {
    if (!orvane::settings::rhythm_enabled.get(config_)) {
        log::info("Rhythm refresh skipped - feature disabled.");
        return std::nullopt;
    }
    const int window = std::clamp(window_days ? *window_days : orvane::settings::rhythm_window_days.get(config_),
                                  kRhythmMinDays, kRhythmMaxDays);
    RhythmReport report;
    try {
        report = analysis ? analysis(missions, window) : analyze(missions, window);
    } catch (const std::exception& e) {
        log::warningf("Rhythm analyzer crashed: %s", e.what());
        return std::nullopt;
    } catch (...) {
        log::warningf("Rhythm analyzer crashed: %s", caught_kind());
        return std::nullopt;
    }
    std::vector<std::string> insights;
    if (report.has_enough_data) {
        const json r = report.to_json();
        json ctx = json::object();
        ctx["window_days"] = report.window_days;
        ctx["peak_focus_label"] = format_hours_label(report.peak_focus_hours);
        ctx["best_weekday"] = report.best_weekday;
        ctx["drift_weekday"] = report.drift_weekday;
        for (const char* key : {"top_drift_apps", "mission_completion_rate", "missions_set", "missions_completed",
                                "focus_events_by_hour", "drift_events_by_hour", "by_weekday"})
            ctx[key] = r.value(key, json());
        ctx["app"] = "";
        ctx["window_title"] = "";
        if (profiles) {
            ctx["profile"] = store_reads::profile_record(profiles);
            ctx["memories"] = string_list(store_reads::confirmed_memories(profiles));
        }
        if (auto got =
                asked<std::vector<std::string>>("summarize_rhythm", [&] { return providers().summarize_rhythm(ctx); });
            got && !got->empty())
            insights = std::move(*got);
    }
    report.insights = insights;
    try {
        store.replace(report);
    } catch (...) {
        log_caught("Rhythm store replace");
        return std::nullopt;
    }
    json peak = json::array();
    for (int h : report.peak_focus_hours) peak.push_back(h);
    return json{
        {"has_enough_data", report.has_enough_data}, {"insights_count", static_cast<long long>(insights.size())},
        {"window_days", report.window_days},         {"peak_focus_hours", std::move(peak)},
        {"missions_set", report.missions_set},       {"missions_completed", report.missions_completed}};
}

// ------------------------------------------------------------ grounding

std::string AIEngine::grounding_message(int duration_minutes, const std::string& overwhelm_text,
                                        const MissionStore* missions, const ::orvane::ProfileStore* profiles) {
    const json ctx{{"duration_minutes", duration_minutes},
                   {"overwhelm_text", overwhelm_text},
                   {"mission_goal", store_reads::today_goal(missions)},
                   {"memories", string_list(store_reads::confirmed_memories(profiles, kGroundingMemories))}};
    if (auto text = non_empty(
            asked<std::string>("grounding_message", [&] { return providers().generate_grounding_message(ctx); })))
        return *text;
    const double t = std::floor(orvane::now());
    const auto i = static_cast<std::size_t>(std::fmod(t, static_cast<double>(kGroundingFallbacks.size())));
    return kGroundingFallbacks[i < kGroundingFallbacks.size() ? i : 0];
}

}  // namespace orvane::ai
