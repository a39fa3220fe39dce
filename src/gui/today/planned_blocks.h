// The Today page's side of planned time blocks: starting a day's plan
// through the monitor (the Start press and the set time share it), and the
// check the window's refresh runs (every 3000 ms while it is shown, once
// each time it is shown again) that starts today's blocks at their set
// time, waits while something is in the way, or asks once the time is more
// than ten minutes gone.  Without any start time the check is one
// configuration read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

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

inline constexpr const char* kBlocksStarted = "Starting your planned blocks: first up is %1.";
inline constexpr const char* kBlocksStartedLate =
    "Starting your planned blocks, %1 minute%2 after the %3 you set: first up is %4.";

class PlannedBlocks {
public:
    struct Parts {
        ConfigManager* config = nullptr;
        // Whether there is a monitor to run blocks.
        std::function<bool()> has_monitor;
        // Arms the blocks on the monitor; answers how many (throws on failure).
        std::function<int(const json& blocks, bool announce)> arm;
        std::function<BlocksHold()> hold;
        // Repaints of the Today card's time blocks and of the Calendar.
        std::function<void()> refresh_card;
        std::function<void()> refresh_calendar;
        // A short notice on screen.
        std::function<void(const std::string& text)> notice;
        // Asks the person whether to start the day's blocks now (day, the
        // set time, the reason they waited, the blocks).
        std::function<void(const std::string& day, const std::string& at, const std::string& reason,
                           const json& blocks)>
            ask;
    };
    explicit PlannedBlocks(Parts parts) : parts_(std::move(parts)) {}

    // Starts the day's planned blocks (today only); answers how many
    // started.  Only when some did is the plan taken off the day.
    int start(const std::string& day, bool announce = true);
    // The set-time check at `now` (epoch seconds): "" (nothing to do),
    // "wait:<reason>", "start" or "ask".
    std::string check(double now);

private:
    Parts parts_;
    std::optional<std::pair<std::string, std::string>> last_wait_;  // (day, reason)
};

// "Write (50 min)": the first block's label and length.
std::string first_block_text(const json& blocks);

}  // namespace orvane::gui::today
