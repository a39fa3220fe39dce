#include "monitor/steps/checkins.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <exception>

#include "core/caught.h"
#include "core/checkin_settings.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "monitor/ai_seam.h"
#include "monitor/classifier.h"
#include "monitor/nudge_reason.h"
#include "monitor/privacy.h"
#include "monitor/quieting.h"
#include "monitor/steps/drift.h"
#include "monitor/tick_steps.h"
#include "oslayer/os.h"

namespace orvane::checkins {

namespace {

// "%.0f" of a logged figure.
std::string whole_text(double v) { return std::to_string(std::llround(std::isfinite(v) ? v : 0.0)); }

// What today's mission adds to a check-in's context.
enum Fact : unsigned {
    GOAL = 1,
    NO_GOAL_DAY = 2,
    IN_HAND = 4,
    WHY = 8,
    ENERGY = 16,
    TASKS = 32,
    ALL_FACTS = 63,
};

void add_mission_facts(json& ctx, const std::optional<DailyMission>& m, unsigned which) {
    if (which & GOAL) ctx["main_goal"] = m ? trim(m->main_goal) : std::string();
    if (which & NO_GOAL_DAY) ctx["no_goal_day"] = m ? is_no_goal_day(*m) : false;
    if (which & IN_HAND) ctx["task_in_hand"] = drift::task_in_hand(m);
    if (which & WHY) ctx["mission_why"] = m ? m->why : std::string();
    if (which & ENERGY) ctx["energy_level"] = m ? m->energy_level : 0LL;
    if (which & TASKS) {
        json tasks = json::array();
        if (m)
            for (const Task& t : m->tasks) tasks.push_back(t.to_json());
        ctx["tasks"] = std::move(tasks);
    }
}

// Today's mission for a check-in's wording.  Outer nothing: it could not be
// read, and the facts are left out.
std::optional<std::optional<DailyMission>> read_today(const TickHost& host) {
    MissionStore* store = host.stores().missions;
    if (!store) return std::optional<DailyMission>();
    try {
        return store->today_mission();
    } catch (...) {
        log_caught("checkins: read_today");
        return std::nullopt;
    }
}

json copy_of(const json& context) { return context.is_object() ? context : json::object(); }

bool monitoring_paused(const ConfigManager& config) { return settings::monitoring_paused.get(config); }

std::string local_date_text(const QDateTime& t) { return t.date().toString(Qt::ISODate).toStdString(); }

// This program's own executable name, lower-cased; empty before the
// application object exists.
const std::string& own_executable_name() {
    static const std::string name = [] {
        if (!QCoreApplication::instance()) return std::string();
        return to_lower_ascii(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    }();
    return name;
}

}  // namespace

bool is_descriptive(std::string_view event_type) {
    return event_type == CELEBRATE_FOCUS || event_type == IDLE_RETURN || event_type == STUCK_VIEW;
}

bool looks_like_meta_work(const json& context) {
    const auto names_us = [](const std::string& text) {
        const std::string t = to_lower_ascii(text);
        return t.find("orvane") != std::string::npos || t.find("nudge") != std::string::npos;
    };
    return names_us(get_str(context, "window_title")) || names_us(get_str(context, "notes"));
}

bool is_own_process(const std::string& app, std::int64_t pid) {
    if (app == "orvane.exe" || app == "zuveve.exe") return true;
    const std::string& own = own_executable_name();
    if (!own.empty() && app == own) return true;
    try {
        if (os::System* sys = os::platform().system; sys && pid > 0 && pid == sys->process_id()) return true;
    } catch (...) {
        log_caught("checkins: is_own_process");
    }
    return false;
}

json WelcomeBack::to_json() const {
    return json{
        {"prev_app", prev_app}, {"idle_minutes", idle_minutes}, {"main_goal", main_goal}, {"next_task", next_task}};
}

std::string next_open_task(const std::optional<DailyMission>& mission) {
    if (!mission) return {};
    for (const Task& t : mission->tasks) {
        const std::string status = to_lower_ascii(t.status);
        if (status != "completed" && status != "skipped") return trim(t.title);
    }
    return {};
}

// ------------------------------------------------------------------ emitter

ContextualEmitter::ContextualEmitter(TickHost& host) : host_(host) {}

bool ContextualEmitter::enabled() const { return settings::contextual_nudges_enabled.get(host_.stores().config); }

bool ContextualEmitter::in_startup_grace() const { return now() < host_.startup_grace_until(); }

// Whether the check-in may ask for words at all; each "no" costs nothing.
bool ContextualEmitter::allowed(const json& context, const std::string& event_type, double t) const {
    ConfigManager& config = host_.stores().config;
    if (in_startup_grace() || drift::is_done_for_day(config) || !enabled()) return false;
    if (!quiet::background_ai_allowed(config)) return false;
    if (is_descriptive(event_type)) {
        const std::string freq = to_lower_ascii(trim(settings::checkin_frequency.get(config)));
        if (freq.empty() || freq == "off") return false;
        if (freq == "rare" && t - last_descriptive_at_ < RARE_CHECKIN_COOLDOWN_SEC) return false;
    }
    // Words about the screen need a model; only the celebration may come
    // from a local one while everything stays on this machine.
    if (event_type != CELEBRATE_FOCUS) {
        try {
            if (privacy::is_fully_local(&config)) return false;
        } catch (...) {
            log_caught("checkins: fully local test");
        }
    }
    if (looks_like_meta_work(context)) {
        log::infof("contextual nudge (%s) skipped: meta-work detected", event_type);
        return false;
    }
    return true;
}

bool ContextualEmitter::raise(const json& context, const std::string& event_type, const std::string& severity) {
    const double t = now();
    if (!allowed(context, event_type, t)) return false;
    std::string said;
    try {
        said = trim(host_.ai().get_message(context, event_type, host_.gather_situation()));
    } catch (...) {
        log::infof("contextual nudge (%s) get_message failed: %s", event_type,
                   exception_text(std::current_exception()));
        return false;
    }
    if (said.empty()) return false;

    const ForegroundContext fg = drift::foreground_of(context);
    const ReasonFacts facts = reason_facts(host_, fg);
    const std::string headline = drift::contextual_reason_headline(event_type);
    NudgeReasonFields f;
    f.app = fg.app;
    f.pattern = fg.app;
    f.window_title = fg.window_title;
    f.headline = headline;
    f.note = headline;  // the why-panel's last row
    f.mission = facts.goal;
    f.seconds_today = facts.seconds_today;
    f.titles_hidden = facts.titles_hidden;
    host_.sink().show_overlay(said, severity, nudge_reason(KIND_CONTEXTUAL, f));
    if (is_descriptive(event_type)) last_descriptive_at_ = t;
    return true;
}

// ------------------------------------------------------------- day prompts

DayPrompts::DayPrompts(TickHost& host, ContextualEmitter& emitter) : host_(host), emitter_(emitter) {}

void DayPrompts::celebrate_focus(const json& context, const std::string& state) {
    const std::string app = to_lower_ascii(trim(get_str(context, "app")));
    const bool focused = is_focused_state(state);
    const double t = now();
    if (!focus_streak_app_) {
        if (focused && !app.empty()) {
            focus_streak_app_ = app;
            focus_streak_start_ = t;
        }
        return;
    }
    if (*focus_streak_app_ == app && focused) return;

    // The streak ends here; a focused switch starts the next one at once.
    const double length = t - focus_streak_start_;
    const std::string ended = *focus_streak_app_;
    if (focused && !app.empty()) {
        focus_streak_app_ = app;
        focus_streak_start_ = t;
    } else {
        focus_streak_app_.reset();
        focus_streak_start_ = 0.0;
    }
    if (length < FOCUS_CELEBRATE_MIN_SEC || t - last_focus_celebration_at_ < FOCUS_CELEBRATE_THROTTLE_SEC ||
        monitoring_paused(host_.stores().config))
        return;

    json ctx = copy_of(context);
    ctx["app"] = ended;
    ctx["focus_minutes"] = length / 60.0;
    if (auto today = read_today(host_)) add_mission_facts(ctx, *today, ALL_FACTS);
    log::infof("celebrate_focus: app=%s duration=%ss", ended, whole_text(length));
    if (emitter_.raise(ctx, CELEBRATE_FOCUS, "encourage")) last_focus_celebration_at_ = t;
}

void DayPrompts::late_day_offer(const json& context, const std::optional<DailyMission>& mission) {
    const QDateTime local = local_now();
    const int hour = local.time().hour();
    if (hour < LATE_DAY_FIRST_HOUR || hour >= LATE_DAY_END_HOUR) return;
    const std::string date = local_date_text(local);
    if (late_day_fired_date_ == date) return;
    if (!mission || trim(mission->main_goal).empty()) return;
    // A finished day needs no offer, today or later today.
    if (drift::mission_is_done(mission)) {
        late_day_fired_date_ = date;
        return;
    }
    json ctx = copy_of(context);
    add_mission_facts(ctx, mission, GOAL | WHY | ENERGY | TASKS);
    ctx["local_hour"] = hour;
    log::infof("late_day_offer: hour=%d has_goal=%s", hour, true);
    // Until it is raised, every judged tick in the window tries again.
    if (emitter_.raise(ctx, LATE_DAY_OFFER, "warn")) late_day_fired_date_ = date;
}

void DayPrompts::idle_return(const json& context, const std::string& state) {
    (void)state;  // the state that counts is the one stored before the absence
    const double idle = get_num(context, "idle_seconds", 0.0);
    const double t = now();
    if (idle >= IDLE_LONG_SEC) {
        if (idle_was_long_) return;
        idle_was_long_ = true;
        const MonitorAppState s = host_.state();
        was_focused_before_idle_ = s.last_classification && is_focused_state(*s.last_classification);
        if (focus_streak_app_) previously_focused_app_ = focus_streak_app_;
        else if (s.last_app) previously_focused_app_ = to_lower_ascii(*s.last_app);
        else previously_focused_app_.reset();
        idle_started_at_ = t - idle;
        return;
    }
    if (idle > IDLE_RESUME_THRESHOLD_SEC || !idle_was_long_) return;

    // Back from a long absence.
    const double minutes = idle_started_at_ > 0 ? (t - idle_started_at_) / 60.0 : 0.0;
    const bool was_focused = was_focused_before_idle_;
    const std::optional<std::string> prev_app = previously_focused_app_;
    idle_was_long_ = false;
    was_focused_before_idle_ = false;
    previously_focused_app_.reset();
    idle_started_at_ = 0.0;
    if (!was_focused || t - last_idle_return_at_ < IDLE_RETURN_THROTTLE_SEC) return;

    json ctx = copy_of(context);
    ctx["idle_minutes"] = minutes;
    if (prev_app) ctx["previously_focused_app"] = *prev_app;
    if (auto today = read_today(host_)) add_mission_facts(ctx, *today, ALL_FACTS & ~TASKS);
    log::infof("idle_return: prev_app=%s idle_min=%s", prev_app ? *prev_app : std::string("None"), whole_text(minutes));
    if (emit_welcome_back(context, prev_app.value_or(std::string()), minutes) ||
        emitter_.raise(ctx, IDLE_RETURN, "encourage"))
        last_idle_return_at_ = t;
}

bool DayPrompts::emit_welcome_back(const json& context, const std::string& prev_app, double idle_minutes) {
    ConfigManager& config = host_.stores().config;
    if (!settings::welcome_back_capsule.get(config)) return false;
    if (emitter_.in_startup_grace() || drift::is_done_for_day(config) || looks_like_meta_work(context)) return false;
    WelcomeBack record;
    record.prev_app = trim(prev_app);
    record.idle_minutes = std::isfinite(idle_minutes) && idle_minutes > 0 ? static_cast<long long>(idle_minutes) : 0;
    std::optional<DailyMission> today;
    if (auto read = read_today(host_)) today = std::move(*read);
    record.main_goal = today ? trim(today->main_goal) : std::string();
    try {
        record.next_task = next_open_task(today);
    } catch (...) {
        log_caught("checkins: next task");
    }
    try {
        host_.sink().welcome_back(record.to_json());
    } catch (...) {
        log_caught("checkins: welcome_back");
        return false;
    }
    return true;
}

void DayPrompts::stuck_view(const json& context, const std::string& state) {
    if (monitoring_paused(host_.stores().config)) return;
    const std::string app = to_lower_ascii(trim(get_str(context, "app")));
    const auto pid = static_cast<std::int64_t>(get_num(context, "pid", 0));
    if (app.empty() || is_own_process(app, pid) || looks_like_meta_work(context)) {
        view_signature_.reset();
        view_started_at_ = 0.0;
        return;
    }
    const double t = now();
    const std::string signature = app + "::" + trim(get_str(context, "window_title"));
    if (view_signature_ != signature) {
        view_signature_ = signature;
        view_started_at_ = t;
        return;
    }
    const double on_view = t - view_started_at_;
    if (on_view < STUCK_VIEW_MIN_SEC || get_num(context, "idle_seconds", 0.0) > STUCK_VIEW_IDLE_CAP_SEC ||
        is_focused_state(state) || t - last_stuck_view_at_ < STUCK_VIEW_THROTTLE_SEC)
        return;

    json ctx = copy_of(context);
    ctx["view_app"] = app;
    ctx["view_minutes"] = on_view / 60.0;
    if (auto today = read_today(host_); today && *today) add_mission_facts(ctx, *today, ALL_FACTS & ~TASKS);
    log::infof("stuck_view: app=%s stretch_min=%s", app, whole_text(on_view / 60.0));
    if (emitter_.raise(ctx, STUCK_VIEW, "encourage")) last_stuck_view_at_ = t;
}

}  // namespace orvane::checkins
