// The developer handlers by name.  Each handler file of this folder has one
// registration function that adds its handlers to the registry; the list of
// those functions is in handlers.cpp.  A handler starts on the GUI thread,
// is given the controller (the window, the result dialog, the status pulse,
// workers) and the row's bound argument, and reports through the result
// dialog, the status pulse, a toast or the surface it previews.  It never
// lets a failure out: run_handler catches and logs what slips through.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::gui::dev_tools {

class DevTools;

// `arg` is the row's bound argument (null when the row binds none).
using DevHandler = std::function<void(DevTools& dev, const json& arg)>;

class HandlerRegistry {
public:
    // A second add under the same name replaces the first.
    void add(const std::string& name, DevHandler handler);
    // Null when there is no such handler.
    const DevHandler* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    std::map<std::string, DevHandler> handlers_;
};

// Adds a handler that reads no bound argument.
inline void add_argless(HandlerRegistry& r, const char* name, void (*h)(DevTools&)) {
    r.add(name, [h](DevTools& dev, const json&) { h(dev); });
}

// Every handler of this folder, registered once at first use.
const HandlerRegistry& handlers();

// The registration function of each handler file (called by handlers()).
void register_owner_seams(HandlerRegistry& r);           // the Claude checks
void register_probe_handlers(HandlerRegistry& r);        // previews, monitor readouts, dictation bench
void register_agent_probe_handlers(HandlerRegistry& r);  // agent access, pairing and the browser
void register_task_clock_handlers(HandlerRegistry& r);
void register_conflict_nudge_handlers(HandlerRegistry& r);
void register_layout_timer_handlers(HandlerRegistry& r);
void register_browser_nudge_sync_handlers(HandlerRegistry& r);
void register_forcing_health_handlers(HandlerRegistry& r);
void register_preview_channel_handlers(HandlerRegistry& r);
void register_day_sample_handlers(HandlerRegistry& r);
void register_calendar_scroll_handlers(HandlerRegistry& r);
void register_state_handlers(HandlerRegistry& r);

}  // namespace orvane::gui::dev_tools
