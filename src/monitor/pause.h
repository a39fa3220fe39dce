// The monitor's per-application state and the ways the person quiets it:
// the in-memory pause, the snooze bonus on an application's limits, the
// reset of its counted time, and declared intents ("I meant to do this"),
// which hold drift nudges on an application for a while and stretch its
// limits by the same time.
//
// MonitorAppState is guarded by the monitor's lock; the functions here work
// on it under that lock and hand back the journal notes to write after it
// is released.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;

struct MonitorAppState {
    bool paused = false;
    bool suppressed = false;
    std::optional<std::string> last_app;           // lower-cased process name of the last counted tick
    std::map<std::string, double> app_timers;      // continuous seconds per application
    std::map<std::string, double> snooze_extra;    // snooze bonus on an application's limits
    std::map<std::string, double> intentional;     // activity key -> end of the declared intent
    std::map<std::string, double> intent_extra;    // activity key -> limit bonus of the intent
    std::set<std::string> warned_apps;
    std::set<std::string> hard_blocked_apps;
    std::optional<std::string> last_classification;
};

inline constexpr int INTENT_HOLD_MAX_MIN = 240;

// Snooze the last application's limits by `minutes`; answers the journal
// note, or nothing without a last application.
std::optional<std::string> snooze_app(MonitorAppState& s, int minutes);
// Zeroes the last application's time and snooze and drops its marks.
void reset_app(MonitorAppState& s);

struct IntentGrant {
    int minutes = 0;   // 0: nothing to hold
    std::string note;  // journal note when granted
};
// Declares an intent on `key` (else the last application).  `minutes` at or
// below 0 take `setting_minutes` (the stored intentional-hold setting, read
// through its registry entry); the result is held to 1..240 whole minutes.
IntentGrant mark_intentional(MonitorAppState& s, const std::string& key, double minutes,
                             const json& setting_minutes, double now);
// Drops intents whose end has come; answers one journal note each.  Any
// drop also forgets the last classification.
std::vector<std::string> intent_expire(MonitorAppState& s, double now);
bool intent_active(const MonitorAppState& s, const std::string& app, double now);
// The intent's bonus while its end is in the future, else 0.
double intent_limit_bonus(const MonitorAppState& s, const std::string& app, double now);
// Every live intent as key -> seconds left.
std::map<std::string, double> intent_status(const MonitorAppState& s, double now);
// Drops the intent on `app`, or every intent when `app` is empty; answers
// how many were dropped.
int clear_intentional(MonitorAppState& s, const std::string& app);

// The tick's pause checks on the settings: true while `monitoring_paused`
// is on or `pause_until` lies in the future.  A `pause_until` that has
// passed is cleared (with `pause_reason`) and logged; the tick goes on.
bool settings_pause_holds(ConfigManager& config, double now);
// Clears a timed pause (resume); logs when one was set.
void clear_timed_pause(ConfigManager& config);

}  // namespace orvane
