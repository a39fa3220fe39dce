// Contextual check-ins and the prompts that follow the shape of a day.
//
// The emitter is the one path through which a check-in asks the AI engine
// for its sentence and raises it as a nudge card with a `contextual` reason
// record.  The day prompts use it: the focus-block celebration when a long
// focused stretch on one application ends, the late-day offer once in the
// early evening while the mission is open, the welcome back (its own
// capsule, no model) or idle-return check-in after a long absence, and the
// stuck view when one window has been in front a long time without being
// judged on task.
//
// Everything here runs on the monitor thread, which alone touches the
// stamps and the streak, absence and view fields.  The model call stays
// inside the tick; the loop's sleep-gap rule measures only the sleep, so a
// slow answer resets nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "data/day_records.h"

namespace orvane {

class TickHost;

namespace checkins {

inline constexpr const char* KIND_CONTEXTUAL = "contextual";
inline constexpr const char* CELEBRATE_FOCUS = "celebrate_focus";
inline constexpr const char* LATE_DAY_OFFER = "late_day_offer";
inline constexpr const char* IDLE_RETURN = "idle_return";
inline constexpr const char* STUCK_VIEW = "stuck_view";

// Under checkin_frequency "rare", the least time between descriptive check-ins.
inline constexpr double RARE_CHECKIN_COOLDOWN_SEC = 7200.0;

inline constexpr double FOCUS_CELEBRATE_MIN_SEC = 900.0;
inline constexpr double FOCUS_CELEBRATE_THROTTLE_SEC = 1800.0;
inline constexpr double IDLE_LONG_SEC = 900.0;
inline constexpr double IDLE_RESUME_THRESHOLD_SEC = 60.0;
inline constexpr double IDLE_RETURN_THROTTLE_SEC = 3600.0;
inline constexpr double STUCK_VIEW_MIN_SEC = 1800.0;
inline constexpr double STUCK_VIEW_IDLE_CAP_SEC = 300.0;
inline constexpr double STUCK_VIEW_THROTTLE_SEC = 5400.0;
// The late-day offer may come from 17:00 to 18:59 local time.
inline constexpr int LATE_DAY_FIRST_HOUR = 17;
inline constexpr int LATE_DAY_END_HOUR = 19;

// The check-ins that describe what the person is doing; checkin_frequency
// governs them (the late-day offer is not one).
bool is_descriptive(std::string_view event_type);

// The person is writing or thinking about this program itself: the window
// title, or a `notes` text in the record, names the product or a nudge.
bool looks_like_meta_work(const json& context);

// One of this program's own processes: its own pid or executable name, or
// the shipped names orvane.exe and zuveve.exe.  `app` is lower-cased.
bool is_own_process(const std::string& app, std::int64_t pid);

// The welcome-back capsule's record, a value the receiver owns.
struct WelcomeBack {
    std::string prev_app;  // lower-case process name, or empty
    long long idle_minutes = 0;
    std::string main_goal;
    std::string next_task;
    json to_json() const;
};

// Title of the first task of the day that is neither completed nor skipped.
std::string next_open_task(const std::optional<DailyMission>& mission);

class ContextualEmitter {
public:
    explicit ContextualEmitter(TickHost& host);

    // Asks the engine for the check-in's sentence and raises it as a card;
    // true when a card was requested.
    bool raise(const json& context, const std::string& event_type, const std::string& severity = "encourage");
    // The contextual switch is on.
    bool enabled() const;
    // Within the start-up grace after the monitor was let go.
    bool in_startup_grace() const;

private:
    bool allowed(const json& context, const std::string& event_type, double t) const;

    TickHost& host_;
    double last_descriptive_at_ = 0.0;  // monitor thread only
};

class DayPrompts {
public:
    DayPrompts(TickHost& host, ContextualEmitter& emitter);

    // Called by the drift judgement at the end of every judged tick, in this
    // order, with the tick's context record (with idle_seconds).
    void celebrate_focus(const json& context, const std::string& state);
    void late_day_offer(const json& context, const std::optional<DailyMission>& mission);
    void idle_return(const json& context, const std::string& state);
    void stuck_view(const json& context, const std::string& state);

    // The capsule after a long absence; true when it was emitted.
    bool emit_welcome_back(const json& context, const std::string& prev_app, double idle_minutes);

private:
    TickHost& host_;
    ContextualEmitter& emitter_;

    // Monitor thread only.
    std::optional<std::string> focus_streak_app_;
    double focus_streak_start_ = 0.0;
    double last_focus_celebration_at_ = 0.0;
    std::optional<std::string> late_day_fired_date_;
    bool idle_was_long_ = false;
    bool was_focused_before_idle_ = false;
    std::optional<std::string> previously_focused_app_;
    double idle_started_at_ = 0.0;
    double last_idle_return_at_ = 0.0;
    std::optional<std::string> view_signature_;
    double view_started_at_ = 0.0;
    double last_stuck_view_at_ = 0.0;
};

}  // namespace checkins
}  // namespace orvane
