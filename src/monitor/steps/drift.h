// The drift judgement: once per tick the activity in front is judged
// against today's mission (the local classifier, corrected by the browser
// extension's report, a screen reading when the local verdict is unclear,
// the person's goals, builds they wait on and their own word), the minutes
// are counted into the day, and on the turn from focus to drift a nudge
// (or, for a mission rule that blocks, a block) is raised unless one of the
// holds applies.  Every nudge carries the nudge reason record built here.
//
// Runs on the monitor thread.  Its own stamps sit behind a small lock that
// is never held while anything else is called; the AI engine, the
// providers, the stores and the signals are reached with no lock held.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"
#include "monitor/ai_seam.h"
#include "monitor/browser_seam.h"
#include "monitor/classifier.h"
#include "monitor/mission_nudge.h"
#include "monitor/presence.h"

namespace orvane {

class ConfigManager;
class TickHost;

namespace block_step {
class BlockSteps;
}

namespace drift {

// A replayed screen reading at least this old no longer describes the screen.
inline constexpr double FRESH_VISION_SECONDS = 90.0;
// The re-nudge gap before the firmness scale.
inline constexpr double NUDGE_GAP_SEC = 90.0;
inline constexpr double AUTO_ENFORCE_GAP_SEC = 300.0;
// The front window covers less than this share of its monitor: multitasking.
inline constexpr double MULTITASK_MAX_FRACTION = 0.62;
inline constexpr std::size_t SCREEN_NOTE_CHARS = 120;

inline constexpr const char* KIND_MISSION_DRIFT = "mission_drift";
inline constexpr const char* SITE_RESIDUAL_ADMIN =
    "site blocking is active in the hosts file, but a browser using DNS over HTTPS can still reach the site "
    "behind the overlay";
inline constexpr const char* SITE_RESIDUAL_NOT_ADMIN =
    "I'm not running as administrator, so hosts file blocking is off and the site stays reachable behind the "
    "overlay";
inline constexpr const char* BLOCK_WARNING_WHY = "a hard block, with a countdown before it closes";

// The tick's context record (a mapping) back in its typed form.
ForegroundContext foreground_of(const json& context);

// ------------------------------------------------------- nudge reason record
// (the record itself and its shared facts: nudge_reason.h)

// The headline of a contextual check-in's record.
std::string contextual_reason_headline(std::string_view check_in);

// ---------------------------------------------------------------- day facts

// state.done_for_day holds today's local date; false on failure.  Any thread.
bool is_done_for_day(const ConfigManager& config);
// The day's completion test; false without a day or on failure.  Any thread.
bool mission_is_done(const std::optional<DailyMission>& mission);

// Title of the task in hand; empty without a day or on a finished day.
std::string task_in_hand(const std::optional<DailyMission>& mission);
// What auto-complete reads of the day's tasks.
std::vector<mission_nudge::TaskFacts> task_facts(const DailyMission& mission);

// ------------------------------------------------------------ the judgement

// The first screen reading of the engine's classify_activity chain: the
// rule-based provider (the local rules are the monitor's own) and providers
// that are not available are passed over; a provider that fails is logged
// and counts as no answer.  Shared by every caller, so they share the
// engine's cache and rate limit.
std::optional<Verdict> first_screen_verdict(AIEngine& ai, const json& context, const json& mission_json);


// What the judgement asks of the neighbouring checks.  The program's
// assembly fills every one (monitor_steps::install_program_steps), and the
// wiring census reads them there; a test that judges with fewer leaves the
// others empty, and the judgement skips an empty one (a test reads as "no",
// a decision as none).
struct DriftHooks {
    // The local verdict (the program's: the local classifier).  May throw;
    // without one every judgement ends as a classifier failure.
    std::function<ClassificationResult(const json& context, const json& mission)> classify;
    // The window shows work on one of the person's open goals.
    std::function<bool(const json& context)> goal_work;
    // A build or download the person is waiting on is running.
    std::function<bool()> busy_waiting;
    // The activity is productive whatever the mission says.
    std::function<bool(const json& context)> productive;
    std::function<void(const json& context, const std::string& state)> calm_down;
    std::function<void(const json& context, const std::string& state, const BrowserFocus& focus)> extension_offer;
    // The block controller's answer for a mission rule's block ("close",
    // "nudge", "warn", "hold_warning", "defer_close", ...); the program's:
    // the mission block decision of the block steps.
    std::function<std::string(const json& context, bool force_close_ok)> block_decision;
    std::function<void(const json& context, const DailyMission& mission, double now, bool nudged,
                       const std::string& doing, std::optional<double> doing_age)>
        site_notice;
    std::function<void(const json& context, const std::string& state)> celebrate_focus;
    // The late-day offer reads today's mission rather than the state.
    std::function<void(const json& context, const DailyMission& mission)> late_day_offer;
    std::function<void(const json& context, const std::string& state)> idle_return;
    std::function<void(const json& context, const std::string& state)> stuck_view;

    template <class Census>
    void describe(Census& c) const {
        c.required("classify", classify);
        c.required("goal_work", goal_work);
        c.required("busy_waiting", busy_waiting);
        c.required("productive", productive);
        c.required("calm_down", calm_down);
        c.required("extension_offer", extension_offer);
        c.required("block_decision", block_decision);
        c.required("site_notice", site_notice);
        c.required("celebrate_focus", celebrate_focus);
        c.required("late_day_offer", late_day_offer);
        c.required("idle_return", idle_return);
        c.required("stuck_view", stuck_view);
    }
};

// The immersion hold as the diagnostics read it.
struct ImmersionHold {
    std::string pending_app;  // lower-cased; empty when nothing is held
    double since = 0.0;       // epoch seconds the hold began; 0 without one
};

class DriftJudge {
public:
    // `blocks` closes, counts down and notes what a mission rule blocks.
    DriftJudge(TickHost& host, block_step::BlockSteps& blocks);

    // Set before the monitor thread starts.
    DriftHooks& hooks() { return hooks_; }
    const DriftHooks& hooks() const { return hooks_; }

    // One judgement with the tick's context record (with idle_seconds),
    // today's day record and the interval in seconds.  A failure of the
    // classification ends it quietly; a failure of the counting or of the
    // activity event reaches the tick.
    void judge(const json& context, const DailyMission& mission, double interval);

    // Whether a soft nudge on this context waits for a pause in the game.
    bool immersion_should_hold(const json& context) const;
    ImmersionHold immersion_hold() const;
    double last_nudge_at() const;
    double last_enforce_at() const;
    // A reprieve moves the stamp so the next countdown may come sooner.
    void set_last_enforce_at(double t);

    // Once per run: what a site block can and cannot do.
    void log_site_block_residual();

private:
    struct Judged;
    struct Raised;
    struct Day;

    // The judgement's stages, in the order judge() runs them.
    bool background_ai_quiet() const;
    bool classify_locally(const json& context, const json& mission_json, Judged& j);
    void read_browser_report(const json& mission_json, Judged& j);
    static bool nothing_to_judge(const Judged& j);
    void expire_intents();
    void check_calm_down(const json& context, const Judged& j);
    static void trust_work_lists_on_unclear_site(Judged& j);
    void check_extension_offer(const json& context, const Judged& j);
    void read_screen_when_unclear(const json& context, const json& mission_json, Judged& j);
    void accept_goal_work(const json& context, Judged& j);
    static void follow_browser_lean(Judged& j);
    void count_minutes(const json& context, double interval, Judged& j);
    double nudge_gap() const;
    bool nudge_due(const json& context, const DailyMission& mission, Judged& j, double gap);
    void hold_for_game_or_raise(const json& context, const DailyMission& mission, Judged& j);
    void start_immersion_hold(const std::string& app, double t);
    void browser_site_notice(const json& context, const DailyMission& mission, const Judged& j);
    void log_activity_event(const Judged& j);
    void day_prompts(const json& context, const DailyMission& mission, const Judged& j);
    void remember_classification(const std::optional<std::string>& state);
    // Logs the start and the end of a hold on nudges (a reason, or empty
    // for none this tick), never a window title.
    void note_hold(const std::string& reason);

    // The stages of raising a nudge, in the order raise() runs them.
    bool raise(const json& context, const DailyMission& mission, Judged& j);
    void release_immersion_hold();
    static Day read_day(const DailyMission& mission);
    std::string ask_block_decision(const json& context, const Raised& r);
    void count_block_warning(const Judged& j, Raised& r);
    void ask_engine_for_words(const json& context, const DailyMission& mission, const Day& day, const Judged& j,
                              Raised& r);
    void fall_back_to_template(const Day& day, const Judged& j, Raised& r);
    void reword_when_warned_again(const Judged& j, Raised& r);
    void carry_out_block(const Judged& j, const Raised& r);
    void auto_enforce_on_repeat_drift(const Judged& j, const Raised& r);
    void show_drift_card(const json& context, const DailyMission& mission, const Day& day, const Judged& j,
                         const Raised& r);

    std::optional<Verdict> screen_reading(const json& context, const json& mission_json, const std::string& app,
                                          const std::string& title);
    void auto_complete(const std::vector<std::string>& titles);
    bool busy_waiting(Judged& j) const;
    std::optional<std::string> last_classification() const;

    TickHost& host_;
    block_step::BlockSteps& blocks_;
    DriftHooks hooks_;
    mission_nudge::AutoComplete auto_complete_;  // monitor thread only
    std::string hold_logged_;                    // monitor thread only

    mutable std::mutex mu_;  // the stamps below
    double last_nudge_at_ = 0.0;
    double last_enforce_at_ = 0.0;
    std::string immersion_pending_app_;
    double immersion_hold_since_ = 0.0;
    bool site_residual_logged_ = false;
};

}  // namespace drift
}  // namespace orvane
