// Two gentle prompts the monitor raises besides drift nudges: the self-care
// reminders (stand up, rest the eyes, drink water), each after its own
// interval of time actually spent at the computer, and the calm-down
// suggestion after a long unbroken distracted stretch (it offers the
// calm-down dialog, never opens it).
//
// The counters belong to these objects and are touched only on the monitor
// thread; the previews run on the GUI thread and only emit.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "monitor/presence.h"

namespace orvane {

class TickHost;

namespace gentle {

// Idle above this many seconds is time away from the keyboard: it counts
// towards no reminder and breaks a distracted stretch.
inline constexpr double AWAY_IDLE_SEC = 60.0;

struct SelfCareKind {
    const char* kind;
    const char* message;  // sent as written, double spaces included
};
inline constexpr std::array<SelfCareKind, 3> SELF_CARE_KINDS = {{
    {"posture", "You've been at it a while.  Stand up and stretch for a sec?"},
    {"eyerest", "Eye break: look at something ~20 ft away for 20 seconds."},
    {"water", "Hydration check: grab some water."},
}};
inline constexpr const char* CALM_SUGGESTION_MESSAGE =
    "Rough stretch?  You've been pushing against it for a while.  Want to take a breath?";

// The message of a kind; nothing for an unknown one.
std::optional<std::string> self_care_message(std::string_view kind);

class SelfCare {
public:
    explicit SelfCare(TickHost& host);

    // Once per tick that read a foreground window, with the tick's seconds
    // (before the sensitive-window check, so a private window counts too).
    void check(const ForegroundContext& context, double interval);
    // Emits the reminder of `kind` at once; an unknown kind does nothing.
    // GUI thread (the developer section).
    void preview(std::string_view kind);
    // Seconds counted towards the kind's next reminder (monitor thread).
    double counted(std::string_view kind) const;

private:
    TickHost& host_;
    std::map<std::string, double, std::less<>> active_secs_;  // monitor thread only
};

class CalmDown {
public:
    // `busy_waiting` answers whether a build, download or transfer the
    // person waits on is running (the drift holds' test).
    CalmDown(TickHost& host, std::function<bool()> busy_waiting);

    // Once per judged tick with the local classifier's state, before any
    // screen reading.
    void check(const json& context, const std::string& state);
    // Emits the suggestion at once.  GUI thread (the developer section).
    void preview();
    // The current distracted stretch in seconds (monitor thread).
    double stretch() const { return run_secs_; }

private:
    TickHost& host_;
    std::function<bool()> busy_waiting_;
    double run_secs_ = 0.0;       // monitor thread only
    double last_offer_at_ = 0.0;  // monitor thread only
};

}  // namespace gentle
}  // namespace orvane
