// The Today page's side of planned time blocks: starting a day's plan
// through the monitor (the Start press and the set time share it), and the
// check the window's refresh runs (every 3000 ms while it is shown, once
// each time it is shown again) that starts today's blocks at their set
// time, waits while something is in the way, or asks once the time is more
// than ten minutes gone.  Without any start time the check is one
// configuration read.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/time_blocks.h"

namespace orvane {
class ConfigManager;
class CoworkStore;
class TimerStore;
}  // namespace orvane

namespace orvane::gui::today {

// What may hold planned blocks back at this moment.
struct BlocksHold {
    bool watching = true;  // a monitor runs blocks
    bool paused = false;
    bool away = false;
    bool done_for_day = false;  // the person said so today
    bool quiet = false;         // everything on quiet
    bool cowork = false;        // a co-work session or its timer runs
    bool focus_timer = false;   // a timer other than a break runs
    bool break_timer = false;   // only break timers run
};
// The first reason that applies ("not_watching", "paused", "away",
// "done_for_day", "quiet", "cowork", "focus", "break"), or empty.
std::string held_reason(const BlocksHold& hold);
// Marks what the running timers' presets hold back: a co-work mirror, a
// focus timer (any preset but a break), or breaks alone.
void hold_for_timers(BlocksHold& hold, const std::vector<std::string>& running_presets);
// Reads what holds the blocks back now: the pause keys (an unreadable
// pause_until counts as none), away, done for the day, everything quiet,
// the running co-work session and the running timers' presets (a store
// that fails to read counts as nothing running).  `watching` and
// `monitor_paused` are the monitor's.
struct HoldSources {
    ConfigManager* config = nullptr;
    CoworkStore* cowork = nullptr;
    TimerStore* timers = nullptr;
    bool watching = false;
    bool monitor_paused = false;
};
BlocksHold read_blocks_hold(const HoldSources& from, double now);
// Why the blocks waited, as the question says it ("I was paused then");
// "I was not running then" for no reason or one without its own clause.
std::string held_clause(const std::string& reason);

inline constexpr const char* kBlocksStarted = "Starting your planned blocks: first up is %1.";
inline constexpr const char* kBlocksStartedLate =
    "Starting your planned blocks, %1 minute%2 after the %3 you set: first up is %4.";
inline constexpr const char* kBlocksAsk =
    "Your planned blocks were set to start at %1, and %2. Start them now? First up is %3.";
inline constexpr const char* kBlocksBack = "Okay. They're back on Today, waiting for you to press Start.";
inline constexpr const char* kBlocksStopped = "Okay, I stopped your blocks.";
inline constexpr const char* kBlocksOthersRunning = "Other blocks are running now, so I left these on Today.";
inline constexpr const char* kBlocksCouldNotStart = "Those could not be started just now. They are waiting on Today.";
inline constexpr int kStartedNoticeMs = 20000;
inline constexpr int kAskMs = 45000;
inline constexpr int kAnswerMs = 6000;
inline constexpr int kStartFailedMs = 8000;

// The two capsule texts of the set time: the plan started (late or not),
// and the question with the reason's clause.
std::string blocks_started_text(const StartCall& call, const json& blocks);
std::string blocks_ask_text(const StartCall& call, const json& blocks, const std::string& reason);

// A capsule the blocks show: its text, how long, and up to two buttons.
struct BlocksCapsule {
    std::string text;
    int duration_ms = kAnswerMs;
    std::string action;
    std::function<void()> on_action;
    std::string secondary;
    std::function<void()> on_secondary;
};

class PlannedBlocks {
public:
    struct Parts {
        ConfigManager* config = nullptr;
        // Whether there is a monitor to run blocks.
        std::function<bool()> has_monitor;
        // Arms the blocks on the monitor; answers how many (throws on failure).
        std::function<int(const json& blocks, bool announce)> arm;
        // Cancels the plan the monitor runs, with its reason (throws on failure).
        std::function<void(const std::string& reason)> cancel;
        std::function<BlocksHold()> hold;
        // Repaints of the Today card's time blocks and of the Calendar.
        std::function<void()> refresh_card;
        std::function<void()> refresh_calendar;
        // Shows a capsule; false when none could be shown (may throw).
        std::function<bool(const BlocksCapsule& capsule)> capsule;

        template <class Census>
        void describe(Census& c) const {
            c.required("config", config);
            c.required("has_monitor", has_monitor);
            c.required("arm", arm);
            c.required("cancel", cancel);
            c.required("hold", hold);
            c.required("refresh_card", refresh_card);
            c.required("refresh_calendar", refresh_calendar);
            c.required("capsule", capsule);
        }
    };
    explicit PlannedBlocks(Parts parts) : parts_(std::move(parts)) {}

    // Starts the day's planned blocks (today only); answers how many
    // started.  Only when some did is the plan taken off the day.
    int start(const std::string& day, bool announce = true);
    // What holds the blocks back now, or empty.
    std::string hold_reason();
    // The set-time check at `now` (epoch seconds): "" (nothing to do),
    // "wait:<reason>", "start" or "ask".
    std::string check(double now);

    // The started notice's two buttons, with the day and the blocks it
    // started: each acts only while that very plan still runs that day.
    // Not now puts the blocks back on the day, in front of any planned
    // meanwhile, without a start time; Stop only cancels.
    bool notice_not_now(const std::string& day, const json& started);
    bool notice_stop(const std::string& day, const json& started);
    // The question's Start now: nothing while another plan runs that day.
    int ask_start(const std::string& day);
    // Whether the plan running that day is this one.
    bool started_plan_is(const std::string& day, const json& blocks) const;

    // Hands the capsules' buttons a way back to this object (they must not
    // outlive it); set by its owner after making it.
    void set_self(std::weak_ptr<PlannedBlocks> self) { self_ = std::move(self); }

private:
    bool show(BlocksCapsule capsule);
    void repaint();
    void show_started_notice(const StartCall& call, const json& blocks);
    void show_ask(const StartCall& call, const json& blocks, const std::string& reason);

    Parts parts_;
    std::optional<std::pair<std::string, std::string>> last_wait_;  // (day, reason)
    std::weak_ptr<PlannedBlocks> self_;
};

// "Write (50 min)": the first block's label and length.
std::string first_block_text(const json& blocks);

// The window's planned blocks, kept by the day side that makes them so the
// developer section can start them and ask what holds them back.  Held
// weakly on a child of the window; nothing once they are gone or before.
void keep_planned_blocks(QObject& window, std::weak_ptr<PlannedBlocks> blocks);
std::shared_ptr<PlannedBlocks> planned_blocks_of(const QObject& window);

}  // namespace orvane::gui::today
