// What the main window's Today areas read of the activity monitor, and the
// few things they ask it to do, as one interface.  The base class answers
// as a program without a monitor would (nothing paused, no application in
// front, no seconds counted, not idle, not in a call, no time-block plan);
// `window_monitor_of` answers from a running MonitorThread.
//
// Everything handed out is a copy: the last application and the counted
// seconds are taken under the monitor's lock, so the GUI thread never
// reads a string or a map the monitor thread is writing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;
class MonitorThread;

namespace monitor {

class WindowMonitor {
public:
    virtual ~WindowMonitor() = default;

    // Monitoring paused in memory (the tray's or the shell's pause).
    virtual bool paused() const { return false; }
    // Sets the in-memory pause: the monitor stops ticking until resumed.
    virtual void pause() {}
    // Clears the in-memory pause and the timed pause.
    virtual void resume() {}
    // The lower-case process name in front at the last tick, or nothing.
    virtual std::optional<std::string> last_app() const { return std::nullopt; }
    // Seconds counted per application in this run (lower-case names).
    virtual std::map<std::string, double> app_timers() const { return {}; }
    // {process: seconds} over today and the days - 1 before it.
    virtual std::vector<std::pair<std::string, double>> stats_range(int /*days*/) const { return {}; }
    // Seconds since the last keyboard or mouse input; 0 when unknown.
    virtual double idle_seconds() const { return 0.0; }
    // Held back while first-run setup is open.
    virtual bool suppressed() const { return false; }
    // The idle seconds the last tick read (0 while idle tracking is off).
    virtual double last_idle_reading() const { return 0.0; }
    // The last tick's window looked sensitive.
    virtual bool last_sample_sensitive() const { return false; }
    // Not locked into a full-screen window or a game, or at a break in it
    // (the window the last tick saw).  May throw; callers go on then.
    virtual bool good_moment_to_interrupt() const { return true; }
    // Sorted lower-case process names of the visible titled windows.
    virtual std::vector<std::string> visible_apps() const { return {}; }
    // The microphone was in use at the monitor's last call check.
    virtual bool in_call() const { return false; }
    // Ends a call hold now instead of at the next microphone check.
    virtual void clear_in_call() {}
    // The running time-block plan: {active: false} while none runs.
    virtual json time_blocks_status() const { return json{{"active", false}}; }
    // Moves a running plan to its next block (true when it moved); ends
    // the running plan, the reason going to the log.
    virtual bool skip_time_block() { return false; }
    virtual void cancel_time_blocks(const std::string& reason) { (void)reason; }
    // The shared notice while the privacy mode is fully local, else empty
    // (also with no configuration or when it cannot be read).  The same
    // answer with or without a monitor.
    virtual std::string fully_local_notice(const ConfigManager* config) const;
};

// The do-nothing monitor (one shared instance).
std::shared_ptr<WindowMonitor> no_window_monitor();

// The running monitor's answers; the do-nothing one for a null monitor.
// The monitor must outlive what this returns.
std::shared_ptr<WindowMonitor> window_monitor_of(MonitorThread* monitor);

}  // namespace monitor
}  // namespace orvane
