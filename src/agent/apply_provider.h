// The agent tools' way to apply a change: the program's change applier
// (core/change_applier.h), reached on the GUI thread.  An agent waits at
// most 20 seconds; a change held by a question on screen still applies
// once the person answers.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "agent/gui_hop.h"
#include "core/json.h"

namespace orvane::agent {

inline constexpr double APPLY_WAIT_SECONDS = 20;
inline constexpr const char* APPLIED = "Applied.";
inline constexpr const char* NOT_APPLIED = "Orvane couldn't apply that change.";
inline constexpr const char* ASKING_ON_SCREEN =
    "Orvane is asking the user to confirm this on screen; it applies once they click.";
inline constexpr const char* MISSED_PREFIX = "Failed: ";

// (applied, the answer) for a list of changes: "Applied.", "Failed: " and
// the sentence of a change that did not land, "Orvane couldn't apply that
// change." when one failed or the call never ran, or the on-screen sentence
// when the wait ran out while a question was open.  Without `run_on_gui`
// the applier is called on the calling thread.
std::function<std::pair<bool, std::string>(const json& changes)> apply_changes_provider(
    RunOnGui run_on_gui, double wait_seconds = APPLY_WAIT_SECONDS);

}  // namespace orvane::agent
