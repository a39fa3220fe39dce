// The tick's steps and what the monitor offers them.
//
// The monitor runs the tick; the steps that judge and act on what it read
// (drift judgement, blocked applications, time limits, and later the holds
// and nudges) live above it and are installed by the program.  The monitor
// hands them only the narrow interface below: copies of and locked changes
// to its per-application state, its journal, the stores it was given, its
// engine and enforcer, today's usage seconds, and a sink for its signals.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "data/day_records.h"
#include "monitor/browser_seam.h"
#include "monitor/pause.h"
#include "monitor/presence.h"

namespace orvane {

class AIEngine;
class BrowserNudgeStore;
class ConfigManager;
class Enforcer;
class GoalStore;
class MissionStore;
class ProfileStore;

// What the rule step of a tick found for the application in front.
struct TickRuleMatch {
    bool exempt = false;                 // full-screen-only rule, not full screen
    std::optional<std::string> blocked;  // the matched blocked pattern
    std::optional<std::string> limited;  // the matched limited pattern
};

// The tick's steps.  The monitor fills its own (the sites, the rules, away
// time, wind-down and time blocks) and the program's assembly fills the
// others (monitor_steps::install_program_steps); the program fills every
// one, and the wiring census reads them when they are installed.  A test
// that builds a monitor with fewer steps leaves the others empty, and the
// tick skips an empty one (a query reads as its "nothing" answer).  They
// run on the monitor thread, without the monitor lock.
struct TickSteps {
    // Make the hosts file hold what should be blocked now.  Runs when the
    // loop starts and on every tick; catches its own failures.
    std::function<void()> reconcile_sites;
    // Away mode holds: the tick stops before reading the foreground.
    std::function<bool()> away_active;
    // Self-care check with the record and the interval (guarded).
    std::function<void(const ForegroundContext&, double)> self_care;
    // The redacted event for a sensitive window (with a mission store and
    // settings.store_activity_summaries on).
    std::function<void(const ForegroundContext&)> log_sensitive_event;
    std::function<void(const ForegroundContext&, double)> triggered_nudges;
    std::function<void(double)> wind_down_advance;
    std::function<void(double)> time_block_advance;
    // Rule matching for the lower-cased application name.
    std::function<TickRuleMatch(const ForegroundContext&, const std::string&)> match_rules;
    // A blocked application matched: enforcement; the tick ends after it.
    std::function<void(const ForegroundContext&, const std::string& app, const std::string& pattern)> blocked_app;
    // A limited application matched: friction prompt, limits, heads-up.
    std::function<void(const ForegroundContext&, const std::string& app, const std::string& pattern)> limited_app;
    // A day plan runs and its current block is a break.
    std::function<bool()> on_break;
    // The wind-down and time-block status records while one runs, else null.
    std::function<json()> wind_down_status;
    std::function<json()> time_block_status;
    // Drift judgement with the record (as a mapping), today's mission and the interval.
    std::function<void(const json& context, const DailyMission&, double)> drift;
    // The monitor stops (after its loop ended): waits, within a bound, for
    // the work the steps started on threads of their own.
    std::function<void()> wind_up;

    template <class Census>
    void describe(Census& c) const {
        c.required("reconcile_sites", reconcile_sites);
        c.required("away_active", away_active);
        c.required("self_care", self_care);
        c.required("log_sensitive_event", log_sensitive_event);
        c.required("triggered_nudges", triggered_nudges);
        c.required("wind_down_advance", wind_down_advance);
        c.required("time_block_advance", time_block_advance);
        c.required("match_rules", match_rules);
        c.required("blocked_app", blocked_app);
        c.required("limited_app", limited_app);
        c.required("on_break", on_break);
        c.required("wind_down_status", wind_down_status);
        c.required("time_block_status", time_block_status);
        c.required("drift", drift);
        c.required("wind_up", wind_up);
    }
};

// The monitor's signals as its steps raise them.  Each is delivered queued
// to the interface; a failure to deliver is the sink's, never the step's.
class MonitorSignals {
public:
    virtual ~MonitorSignals() = default;
    virtual void show_overlay(const std::string& message, const std::string& severity, const json& reason) = 0;
    virtual void enforce_countdown(const std::string& app, const std::string& pattern, const std::string& message) = 0;
    virtual void block_countdown(const std::string& key) = 0;
    virtual void prompt_friction(const std::string& app) = 0;
    virtual void confirm_autocomplete(const json& items) = 0;
    virtual void away_resumed(double minutes) = 0;
    virtual void wind_down_finished(int snoozes_left) = 0;
    virtual void time_blocks_finished() = 0;
    virtual void self_care_toast(const std::string& kind, const std::string& message) = 0;
    virtual void calm_down_suggestion(const std::string& message) = 0;
    virtual void welcome_back(const json& record) = 0;
    virtual void triggered_nudge_fired(const std::string& message) = 0;
    virtual void browser_extension_offer() = 0;
};

// The stores the monitor was built with; a null store is one the program
// did not give it, and every step that needs it is skipped.
struct TickStores {
    ConfigManager& config;
    MissionStore* missions = nullptr;
    ProfileStore* profiles = nullptr;
    GoalStore* goals = nullptr;
    BrowserNudgeStore* browser_nudges = nullptr;
};

// What the monitor offers its steps.  Every call is safe on the monitor
// thread without the monitor lock held; the monitor takes its own lock
// inside and never holds it while it calls back out.
class TickHost {
public:
    virtual ~TickHost() = default;

    virtual const TickStores& stores() const = 0;
    // The browser services the program handed the monitor (every member
    // filled); the same for the monitor's whole life.
    virtual const BrowserServices& browsers() const = 0;
    // The program's one engine and the enforcer that closes applications.
    virtual AIEngine& ai() = 0;
    virtual Enforcer& enforcer() = 0;
    virtual MonitorSignals& sink() = 0;

    // A copy of the per-application state.
    virtual MonitorAppState state() const = 0;
    // Changes it under the monitor lock; `fn` must not emit, call out or
    // take another lock.
    virtual void update_state(const std::function<void(MonitorAppState&)>& fn) = 0;
    // Declared intents (they journal what runs out).
    virtual void intent_expire_tick() = 0;
    virtual bool intent_active(const std::string& app) const = 0;
    virtual double intent_limit_bonus(const std::string& app) const = 0;

    virtual void journal(const std::string& note) = 0;
    // The named parts for a nudge text; a part that cannot be read is left out.
    virtual json gather_situation() const = 0;
    // Seconds on the application (lower-cased) today from the usage
    // statistics; 0 when it has none.
    virtual double seconds_today(const std::string& app) const = 0;
    // Until this epoch second the monitor is in its start-up grace (90 s
    // after each unsuppress); 0 before the first.
    virtual double startup_grace_until() const = 0;
};

}  // namespace orvane
