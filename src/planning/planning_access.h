// What agent access asks of the planning engine: read the person's days,
// hand a planner the brief, take a proposed plan (which waits for the
// person's Confirm unless they let that app plan without asking) and say
// what became of it.  The planning service (planning/planning_service.h)
// implements PlanningAccess; a session without one answers that planning
// is not available.  Every call is made on the GUI thread.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace orvane::planning {

// Days one read may span.
inline constexpr int MAX_READ_DAYS = 62;

// A planning request that cannot be read.  The message is one plain sentence
// for the caller; it may quote the caller's own words, so it goes back to
// the caller and never into the log.
class PlanningError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Ten sentences handed to every planner, in this order.
extern const std::array<const char*, 10> PRINCIPLES;
// The ten joined by single blanks.
std::string principles_text();

// The calling app as the planner sees it.
struct PlanningClient {
    std::string id;
    std::string name;
    bool can_plan = false;
    bool plans_without_asking = false;
    // The Claude Desktop app's own client, known by the marker its pairing
    // set, never by the name a client chose for itself.
    bool claude_desktop = false;
};

class PlanningAccess {
public:
    virtual ~PlanningAccess() = default;
    // The brief over the service's stores: an object whose members include
    // the lists `goals` and `missing`.
    virtual json planning_brief() = 0;
    // One object per day from start to end inclusive (YYYY-MM-DD; no end
    // means the start alone).  Throws PlanningError with its sentence.
    virtual json read_days(const std::string& start, const std::optional<std::string>& end) = 0;
    // Checks the client's grant and the changes, all or nothing: an object
    // with `status` ("refused", "waiting", "applied", "failed", ...) and,
    // when accepted, the proposal's id, span, summary, days and left_alone.
    virtual json propose(const PlanningClient& client, const json& changes, const std::string& note) = 0;
    // What the calling client is told of its own proposal; nothing for an
    // unknown id and for another client's plan.
    virtual std::optional<json> describe(const PlanningClient& caller, const std::string& id) = 0;
};

}  // namespace orvane::planning
