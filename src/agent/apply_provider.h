// The agent tools' way to apply a change: the program's change applier
// (core/change_applier.h, the window's dispatcher), reached on the GUI thread.  An agent waits at
// most 20 seconds for a list whose own question is on screen; a list that
// has to wait behind another one's question is answered at once, so no
// request thread waits on the person, and applies once they have answered.
// Either way a change held by a question still applies after the answer.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "agent/gui_hop.h"
#include "core/json.h"

namespace orvane {
class ChangeApplier;
}

namespace orvane::agent {

inline constexpr double APPLY_WAIT_SECONDS = 20;
inline constexpr const char* APPLIED = "Applied.";
inline constexpr const char* NOT_APPLIED = "Orvane couldn't apply that change.";
inline constexpr const char* ASKING_ON_SCREEN =
    "Orvane is asking the user to confirm this on screen; it applies once they click.";
inline constexpr const char* MISSED_PREFIX = "Failed: ";

// Lists of one provider (one server) handed to the applier and not run
// yet: the one whose question is open and those waiting behind it.  Those
// are answered at once, so a client could otherwise pile up lists without
// end for the moment the person says yes; past this a list is not applied.
inline constexpr int MAX_WAITING_CHANGE_LISTS = 16;

// (applied, the answer) for a list of changes: "Applied.", "Failed: " and
// the sentence of a change that did not land, "Orvane couldn't apply that
// change." when one failed, the call never ran or too many lists wait
// already, or the on-screen sentence when the wait ran out while its
// question was open or when the list waits behind another one's question.
// Without `run_on_gui` the applier is called on the calling thread.  The
// applier outlives every call of the answer.
std::function<std::pair<bool, std::string>(const json& changes)> apply_changes_provider(
    ChangeApplier& applier, RunOnGui run_on_gui, double wait_seconds = APPLY_WAIT_SECONDS);

}  // namespace orvane::agent
