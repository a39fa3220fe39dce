// The small readings the monitor takes on every tick, and two process-wide
// guards several surfaces share: the call state (a microphone in use quiets
// overlays) and the nudge cooldown (the last time any nudge surfaced).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {

class ConfigManager;

// The window in front as the monitor reads it.
struct ForegroundContext {
    std::string app;  // executable name as the process list reports it, case kept
    std::int64_t pid = 0;
    std::uint64_t hwnd = 0;
    std::string window_title;
    bool is_fullscreen = false;
    // False while is_fullscreen has not been worked out yet: the test asks
    // the window system several questions, so the tick makes it only for a
    // step that uses it (see PresenceReader::window_fullscreen).
    bool fullscreen_known = true;
    std::optional<double> idle_seconds;  // set by the tick

    // {app, pid, hwnd, window_title, is_fullscreen[, idle_seconds]}.
    json to_json() const;
};

// Where the monitor reads the foreground, idle time and microphone from.
// None of these fails outward: a failure answers nothing, 0 or false.
class PresenceReader {
public:
    virtual ~PresenceReader() = default;
    // The window in front of another program; nothing for none, for this
    // program's own windows, or when it cannot be read.  A reader may leave
    // the full-screen test for later (fullscreen_known false).
    virtual std::optional<ForegroundContext> active_context() = 0;
    // The full-screen test on one window, for a record read without it.
    virtual bool window_fullscreen(std::uint64_t) { return false; }
    virtual double idle_seconds() = 0;
    virtual bool microphone_in_use() = 0;
    // Whether the window still exists; true for 0 and when it cannot be told.
    virtual bool window_alive(std::uint64_t) { return true; }
};

// The reader over the OS layer of this build.
std::unique_ptr<PresenceReader> make_os_presence_reader();

// ------------------------------------------------------------- call state

namespace call_state {
void set_in_call(bool value);
bool is_in_call();
// Epoch seconds when the call state last turned on; 0 when not in a call.
double since();
}  // namespace call_state

// The tick's call-state update: checks the microphone at most every 5 s and
// ends a call only 12 s after the microphone was last seen in use, so a
// brief mute does not end it.  Monitor thread only.
class CallStateTracker {
public:
    static constexpr double CHECK_INTERVAL = 5.0;
    static constexpr double GRACE_SEC = 12.0;

    void update(const ConfigManager& config, PresenceReader& presence);

private:
    double last_check_ = 0.0;
    double mic_last_seen_ = 0.0;
};

// ---------------------------------------------------------- nudge cooldown

namespace nudge_cooldown {
// Stamps now as the moment a nudge surfaced.
void note_fired();
// Seconds since the last stamp; 1e9 when nothing has fired yet.
double seconds_since();
// Whether at least `min_gap` seconds have passed (a gap that is not a
// number, or below 0, counts as 0).
bool can_fire(const json& min_gap);
bool can_fire(double min_gap);
// Forgets every stamp (tests, and a fresh start).
void reset();
}  // namespace nudge_cooldown

}  // namespace orvane
