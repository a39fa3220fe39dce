// The tick's check of the notifications the person armed on apps, windows
// and sites (data/triggered_nudges.h): fire on entering a match (once or
// every time), stay on task (fire on drifting off after having been on
// it), every N minutes of time on the match, and the pinned window, found
// with a few lock-on checks of the screen and afterwards left only by
// leaving that exact window.
//
// The match, leave and interval states are the check's own and live on the
// monitor thread; a restart forgets them.  A pin record is shared with its
// lock-on check under the record's own small mutex; a check holds the
// record, the engine and the presence reader by shared ownership, never the
// monitor, and a result for an entry removed meanwhile changes nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/json.h"
#include "monitor/presence.h"

namespace orvane {

class AIEngine;
class TickHost;

namespace triggered {

inline constexpr const char* KIND_TRIGGERED = "triggered";
inline constexpr int PIN_MAX_CHECKS = 30;
inline constexpr double PIN_CHECK_GAP_SEC = 10.0;
// How long the monitor's stop waits for lock-on checks still running.
inline constexpr double PIN_CHECKS_STOP_WAIT_SEC = 2.0;
inline constexpr const char* FALLBACK_MESSAGE = "Back to it.";
inline constexpr const char* REASON_NOTE = "you asked me to catch you here.";

// The headline of a fired entry: every-N, stay on task (and pinned), enter.
std::string headline_for(const json& entry);

// A pinned entry's lock-on state.
struct PinState {
    std::string pin_state = "locking";  // locking, locked or failed
    std::uint64_t hwnd = 0;
    std::optional<std::string> title;
    int checks = 0;
    double last_vision = 0.0;
    bool vision_inflight = false;
};

// The lock-on checks in flight, each on a thread of its own; waiting for
// them is bounded.  Threads hold the count by shared ownership, so one that
// outlives the wait touches nothing that has gone.
class CheckThreads {
public:
    CheckThreads();
    // Runs fn on a new thread.
    void spawn(std::function<void()> fn);
    // Waits until none runs, at most `seconds`; true when none runs.
    bool wait_idle(double seconds);

private:
    struct Count {
        std::mutex mu;
        std::condition_variable cv;
        int live = 0;
    };
    std::shared_ptr<Count> count_;
};

class TriggeredNudges {
public:
    TriggeredNudges(TickHost& host, std::shared_ptr<AIEngine> ai, std::shared_ptr<PresenceReader> presence);
    ~TriggeredNudges();
    TriggeredNudges(const TriggeredNudges&) = delete;
    TriggeredNudges& operator=(const TriggeredNudges&) = delete;

    // One check per tick with the tick's record and seconds.
    void check(const ForegroundContext& ctx, double interval);
    // Shows one entry now: a card (kind triggered, forced, with its lock) or
    // a notification.
    void fire(const json& entry, const ForegroundContext& ctx);
    // The lenient title test: both trimmed and lower-cased; an empty pinned
    // title always matches; equal, or one containing the other, match.
    static bool title_matches(std::string_view current, std::string_view pinned);

    // Waits (bounded) for the lock-on checks still running.
    bool wait_for_checks(double seconds = PIN_CHECKS_STOP_WAIT_SEC);

    // Readings for the developer section and tests (monitor thread).
    std::optional<PinState> pin(const std::string& id) const;
    double every_seconds(const std::string& id) const;

private:
    struct PinRecord {
        std::mutex mu;
        PinState s;
        bool removed = false;
    };

    void pin_step(const json& entry, const std::string& id, const ForegroundContext& ctx);
    void spawn_pin_check(const std::string& id, std::shared_ptr<PinRecord> rec, std::string description);
    bool gap_passed() const;
    void forget_all();

    TickHost& host_;
    std::shared_ptr<AIEngine> ai_;
    std::shared_ptr<PresenceReader> presence_;
    std::set<std::string> matched_;
    std::map<std::string, bool> seen_;
    std::map<std::string, std::shared_ptr<PinRecord>> pins_;
    std::map<std::string, double> every_acc_;
    CheckThreads checks_;
};

}  // namespace triggered
}  // namespace orvane
