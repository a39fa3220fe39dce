// The status record agent access answers get_status with, and the plain
// provider set (no GUI hop) the program and test hosts use until the
// agent-access wiring wraps it in its hop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "agent/tools.h"
#include "core/json.h"

namespace orvane {
class ChangeApplier;
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::agent {

// What the record reads of the monitor: its wind-down and time-block status
// records (an object whose `active` is false, or null, while none runs).
struct MonitorStatus {
    std::function<json()> wind_down;
    std::function<json()> time_block;

    template <class Census>
    void describe(Census& c) const {
        c.required("wind_down", wind_down);
        c.required("time_block", time_block);
    }
};

// app_version, mission (only when today has one: goal, why, tasks of title
// and status), today (the day's statistics), away_mode, monitoring_paused,
// wind_down and time_block (only while they run), in this order.  A part
// that fails to read is left out.
json build_status_record(ConfigManager& config, MissionStore* missions, const MonitorStatus& monitor = {});

struct PlainProviderInputs {
    ConfigManager* config = nullptr;
    MissionStore* missions = nullptr;
    MonitorStatus monitor;
    // The monitor's context journal (its last 25 minutes, at most 14 lines).
    std::function<std::vector<std::string>()> context_thread;
    DeclaredActivityStore* declared_activity = nullptr;
    BrowserNudgeStore* browser_nudges = nullptr;
    // The captures the brain dump tools read and add to (read through
    // library_adapters.h's view, which must outlive the providers).
    BrainDumpLibrary* brain_dump = nullptr;
    // The notes the note tools read (the notes store itself).
    NotesLibrary* notes = nullptr;
    // What applies the agents' change lists (the window's dispatcher), on
    // the GUI thread; none: a recording stand-in that applies nothing.
    ChangeApplier* applier = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("missions", missions);
        c.part("monitor", monitor);
        c.required("context_thread", context_thread);
        c.required("declared_activity", declared_activity);
        c.required("browser_nudges", browser_nudges);
        c.required("brain_dump", brain_dump);
        c.required("notes", notes);
        c.required("applier", applier);
    }
};

// The status record, the context journal, the notes, the brain dump and
// the two browser stores, each called on the request thread (the record's
// parts lock themselves; the tools hop the store calls); the registry of
// the configuration; changes through the program's change applier
// (apply_provider.h).
// `run_on_gui`: the hop every GUI-thread call goes through, the one of the
// server the set is for (none: called in place); changes go to the applier
// through it.
Providers plain_providers(const PlainProviderInputs& in, RunOnGui run_on_gui);

}  // namespace orvane::agent
