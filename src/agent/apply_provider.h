// The agent tools' way to apply a change: the program's change applier
// (core/change_applier.h, the window's dispatcher), reached on the GUI thread.
//
// An agent waits at most 20 seconds for its list of changes.  A list whose
// own question is on screen holds its request thread for that time; one
// that has to wait behind another list's question waits its turn within the
// same bound and is answered with its result.  When the bound runs out first,
// a list that asks the person nothing is answered as queued (not as a
// failure: it applies once the question before it is answered), and a list
// that asks them something with the on-screen sentence.  Either way a list
// held by a question still applies after the answer.
//
// The same list sent again (by any client of this server) while the first is
// still waiting, or within a minute after a first one whose answer did not
// carry its result, is never handed over a second time: it is answered as
// the first one is.  A client that was told "queued" or "asking" and retries
// cannot tell its retry from a new request by the request's id (clients
// number every request afresh), so the list itself is the key.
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
inline constexpr const char* QUEUED =
    "Queued: Orvane is waiting for the user to answer a question on screen about an earlier change; this one "
    "applies right after that, with nothing more to do. Sending it again does not apply it twice.";
inline constexpr const char* MISSED_PREFIX = "Failed: ";

// Lists of one provider (one server) handed to the applier and not run
// yet: the one whose question is open and those waiting behind it.  Past
// this a list is not applied, so a client cannot pile up lists without end
// for the moment the person says yes.
inline constexpr int MAX_WAITING_CHANGE_LISTS = 16;

// Request threads that wait at once for their list's turn behind another
// list's question.  One more is answered queued at once: the server's eight
// request threads always leave room for reads, tools/list and other calls.
inline constexpr int MAX_WAITING_REQUESTS = 4;

// How long after it ran a list whose first answer did not carry its result
// is still known again when it is sent once more.
inline constexpr double SAME_LIST_SECONDS = 60;

// (ok, the answer) for a list of changes.  ok: "Applied.", or QUEUED for a
// list that asks the person nothing and waits its turn past the bound.  Not
// ok: "Failed: " and the sentence of a change that did not land, "Orvane
// couldn't apply that change." when one failed, the call never ran or too
// many lists wait already, or the on-screen sentence when the bound ran out
// while the list's own question was open or while it waited behind another
// one with a question of its own to come.  Without `run_on_gui` the applier
// is called on the calling thread.  The applier outlives every call of the
// answer.
std::function<std::pair<bool, std::string>(const json& changes)> apply_changes_provider(
    ChangeApplier& applier, RunOnGui run_on_gui, double wait_seconds = APPLY_WAIT_SECONDS);

}  // namespace orvane::agent
