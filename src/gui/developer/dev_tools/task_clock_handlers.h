// The developer handlers of today's tasks, the companion's bookkeeping,
// clocks, reminders and the splash, and of the timers shared with the
// phone (timer_push_handlers.cpp).  Here too the pieces of the
// long-paragraph parse's report, which tests check on their own; the parse
// asks the engine its DevTools was handed, else the window's.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {
struct DailyMission;
}

namespace orvane::gui::dev_tools {

class HandlerRegistry;

// The timers, sync-cadence and phone-ring handlers (timer_push_handlers.cpp);
// registered with the task and clock handlers.
void register_timer_push_handlers(HandlerRegistry& r);

// What the long-paragraph parse hands back to the GUI thread.
struct ParseOutcome {
    json fallback;      // the local split (null when it failed)
    json parsed;        // the model's parse (null when none came)
    std::string error;  // the parse's exception text, if it raised
};

// The report of one long-paragraph parse of `input`: its text and whether
// it is shown as an error.
struct ParseReport {
    QString message;
    bool error = false;
};
ParseReport long_paragraph_report(const std::string& input, const ParseOutcome& outcome);

// The goal the resume-yesterday preview shows: yesterday's when its day is
// unfinished and has one, else the sample goal.
QString resume_fork_goal(const std::optional<DailyMission>& yesterday);
inline constexpr char DEV_SAMPLE_FORK_GOAL[] = "Ship one small, meaningful thing for Orvane";

// The change the read-back preview asks about: removing a blocked website
// that was on no list, as the applier leaves it after removing nothing.
json readback_miss_change();

// The alarm the alarm-card preview rings (never stored).
json dev_alarm_record();

}  // namespace orvane::gui::dev_tools
