// How the monitor acts on hard blocks and time limits on its own thread: a
// blocked application in front, a limited application past its limits, and
// a mission rule's block raised by the drift judgement.  Each asks the block
// controller what to do, then closes through the enforcer, puts up a block
// card (show_overlay) or announces a new countdown (block_countdown).
//
// Beside them: the limited-application step of the tick (friction prompt,
// heads-up, hard stop), counting focused and distracted minutes and nudges
// into the day, the drift headline and day facts of a reasoning panel, and
// small readings other monitor steps share.
//
// They reach the monitor only through its narrow interface (TickHost):
// the per-application state is read and written through its locked
// accessors only; nothing here holds the monitor lock while it
// emits, calls the AI engine, the enforcer or the block controller.
// Log lines name the application (its process name) at most, never a rule
// pattern, a window title or a host name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/block_modes.h"
#include "monitor/browser_seam.h"
#include "monitor/enforcer.h"
#include "monitor/nudge_reason.h"
#include "monitor/presence.h"

namespace orvane {

class ConfigManager;
class MissionStore;
class TickHost;
struct DailyMission;

namespace block_step {

// ------------------------------------------------------------- fixed texts

inline constexpr const char* BLOCKED_HEADLINE = "%s is on your blocked list.";
inline constexpr const char* LIMIT_HEADLINE = "You've spent about %s min on %s today.";
inline constexpr const char* COUNTDOWN_DETAIL = "I'll close it when the countdown runs out.";
inline constexpr const char* MISSION_COUNTDOWN_DETAIL = "I'll block it when the countdown runs out.";
inline constexpr const char* BLOCKED_CLOSED_DETAIL =
    "I closed it because you asked me to keep this one off limits. You can change that in Apps & Sites.";
inline constexpr const char* LIMIT_CLOSED_DETAIL = "That's past the %s minute limit you set for it.";
inline constexpr const char* HEADS_UP_DETAIL = "Just a heads up, your check in point is %s min.";
inline constexpr const char* CLOSE_FALLBACK = "That one is closed. Time to get back on track.";

inline constexpr const char* STATE_BLOCKED = "blocked_activity";
inline constexpr const char* STATE_OVER_LIMIT = "over_limit";
inline constexpr const char* STATE_APPROACHING_LIMIT = "approaching_limit";

// The friction prompt comes at most once an hour per application.
inline constexpr double FRICTION_PROMPT_THROTTLE_SEC = 3600.0;

// ------------------------------------------------------- the three paths

// The block paths over the monitor's interface and the block controller.
class BlockSteps {
public:
    BlockSteps(TickHost& host, block_modes::BlockController& ctl) : host_(host), ctl_(ctl) {}

    // A blocked application is in front.  `app` is the process name
    // lower-cased, `pattern` the rule entry that matched in pattern form
    // (the countdown key and what a close hits).
    void enforce_blocked_app(const ForegroundContext& ctx, const std::string& app, const std::string& pattern);

    // Whether a limited application is past its hard limit (the effective
    // one, bonuses included).  Below it: never in never-close mode, else
    // when the pattern was closed after a warning earlier today.  False on
    // any failure.
    bool block_trips_time_limit(const std::string& pattern, const std::string& app, double spent,
                                double effective_hard_s);

    // The hard stop of a limited application.  `hard_min` is the resolved
    // hard limit in minutes.
    void enforce_time_limit(const ForegroundContext& ctx, const std::string& app, const std::string& pattern,
                            double hard_min, double spent, double effective_hard_s);

    // A mission rule judged the thing in front blocked.  `force_close_ok` is
    // false for a browser: its countdown is a site countdown and the browser
    // is never closed.  Answers the controller's word; never fails (a
    // failure answers "nudge": the card is shown, nothing is closed).
    std::string block_mission_decision(const ForegroundContext& ctx, bool force_close_ok);

    // Keeps a mission countdown on the thing in front alive (site key and
    // pattern form of the process name); failures are ignored.
    void block_note_seen(const ForegroundContext& ctx);

    // Whether a close should wait for a pause in a game: the settings wait
    // for one and the context is immersive and not at a break.  False on
    // failure.
    bool block_in_play(const ForegroundContext& ctx, const block_modes::BlockSettings& settings) const;

    // Whether background AI may be spent now; true when it cannot tell.
    bool spend_ok() const;

    // The close card's words: the engine's "hard_block" message when
    // background AI may be spent, else its fallback, else CLOSE_FALLBACK.
    std::string block_prose(const ForegroundContext& ctx);

    // A reason record's shared facts for the application and pattern.
    NudgeReasonFields base_fields(const ForegroundContext& ctx, const std::string& app,
                                  const std::string& pattern) const;

    TickHost& host() const { return host_; }
    block_modes::BlockController& controller() const { return ctl_; }

private:
    struct HardBlock;
    void enforce_hard_block(const ForegroundContext& ctx, const std::string& app, const std::string& pattern,
                            const HardBlock& hb);
    KillResult close_app(const std::string& pattern);
    void after_close(const KillResult& r, const char* kind, const std::string& message, const json& record);
    void reset_limited_app(const std::string& app);
    void announce_countdown(const std::string& answer, const std::string& app, const std::string& key,
                            const std::string& label, const block_modes::BlockSettings& s);
    void block_emit(const std::string& key);

    TickHost& host_;
    block_modes::BlockController& ctl_;
};

// ------------------------------------------------ the limited-app step

// The tick's step for a limited application: friction prompt, limits,
// companion hold, hard stop, heads-up.  Keeps the per-application
// friction-prompt stamps (monitor thread only).
class LimitedAppStep {
public:
    explicit LimitedAppStep(BlockSteps& blocks) : blocks_(blocks), host_(blocks.host()) {}
    void operator()(const ForegroundContext& ctx, const std::string& app, const std::string& pattern);

private:
    void friction_prompt(const std::string& app);
    void heads_up(const ForegroundContext& ctx, const std::string& app, const std::string& pattern, double spent,
                  double warn_min, double effective_warn_s);

    BlockSteps& blocks_;
    TickHost& host_;
    std::map<std::string, double> friction_at_;
};

// --------------------------------------------------------------- helpers

// Writes the moved-limit line the first time this (application, warn, hard)
// triple is seen in the process's life.
void log_limit_fix_once(const std::string& app, double warn_min, double hard_min);

// Activity source -> the character of that browser, from the registry of
// `browsers`; empty without a configuration or on a failure (logged).
std::map<std::string, std::string> browser_characters(const BrowserServices& browsers, ConfigManager* config);

// Whether a stamped window title still describes the live one: blank runs
// folded, trimmed, case folded; equal when either is empty or one begins
// with the other.
bool same_window_title(std::string_view stamped, std::string_view live);

// ------------------------------------------------ counting into the day

// settings.store_activity_summaries (default true; a failure reads as true).
bool keeps_summaries(const ConfigManager& config);
// What a counted minute or nudge is filed under in the day's breakdown: ""
// with summaries off, the site's host name when the browser reading knows
// it, else the process name trimmed.  Never logged, prompted or put in an
// activity event.
std::string stat_source(const ConfigManager& config, const ForegroundContext& ctx,
                        const std::optional<BrowserFocus>& focus = std::nullopt);
// `kind` is "focused" or "distracted".
void count_minutes(MissionStore& store, std::string_view kind, double minutes, const std::string& source);
// One counted nudge; with summaries off no words, source or reason is kept.
void count_nudge(MissionStore& store, const ConfigManager& config, const std::string& said,
                 const std::string& source, const std::string& why, const std::string& kind);

// ------------------------------------------------- drift reasoning panel

// The first line of a drift nudge's panel, from the given main goal (else
// the mission's), the task in hand, or the state of the list.
std::string drift_headline(const std::optional<DailyMission>& mission, std::string_view main_goal = {});
std::string drift_headline(const json& mission, std::string_view main_goal = {});

struct DayFacts {
    std::string task_in_hand;
    std::string list_state;  // "", "done" or "empty"
};
DayFacts drift_day_facts(const std::optional<DailyMission>& mission);
DayFacts drift_day_facts(const json& mission);

}  // namespace block_step
}  // namespace orvane
