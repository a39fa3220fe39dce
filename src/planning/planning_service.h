// PlanningService: what happens to each plan that comes from outside the
// program.  It refuses by default: a connected app's plan waits for the
// person's Confirm, unless the person switched planning without asking on
// for that client.  A plan with any problem is refused whole and nothing is
// kept; one that passes becomes a proposal (data/plan_proposals.h).  Both
// ways to the person's days use the engine's one write, which leaves one
// activity entry and one undo record.
//
// A plain object without Qt.  The main window's planning controller makes
// the one instance and calls it only on the GUI thread; agent access
// reaches the same instance through PlanningAccess.  Log lines carry ids,
// counts and statuses, never a plan's words.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "planning/planning.h"
#include "planning/planning_access.h"
#include "planning/planning_clients.h"

namespace orvane {
class PlanProposalStore;
}

namespace orvane::planning {

inline constexpr const char* SAID_WAITING =
    "This plan is now in front of the person in Orvane. Nothing on their days changes until they press Confirm. Ask "
    "get_proposal with this id to see what they decided. It waits for a day.";
inline constexpr const char* SAID_APPLIED =
    "Applied straight away, because the person lets you change their plans without asking. Orvane told them, and "
    "they can undo all of it in one press.";
inline constexpr const char* SAID_REFUSED =
    "Nothing was changed and nothing was kept. Fix the problems and send the whole plan again.";
inline constexpr const char* SAID_WRITE_FAILED = "That plan could not be put in, so nothing changed.";
inline constexpr const char* NO_PLANNING_GRANT =
    "This app was not given planning. The person can allow it in Orvane, under Settings, About and advanced, Agent "
    "access.";
inline constexpr const char* NO_BRIEF_YET = "The planning brief isn't available in this Orvane session yet.";
inline constexpr const char* UNNAMED_APP = "An app on this PC";
inline constexpr std::size_t MAX_NOTE = 500;
inline constexpr std::size_t MAX_SHORT_NAME = 40;

struct ServiceCallbacks {
    std::function<void(const json& proposal)> on_waiting;
    std::function<void(const json& proposal)> on_applied;
    std::function<void()> on_changed;

    template <class Census>
    void describe(Census& c) const {
        c.required("on_waiting", on_waiting);
        c.required("on_applied", on_applied);
        c.required("on_changed", on_changed);
    }
};

class PlanningService : public PlanningAccess {
public:
    using StoresFn = std::function<Stores()>;

    // Without a proposal store the service keeps one in memory only.
    explicit PlanningService(StoresFn stores_fn, PlanProposalStore* proposals = nullptr,
                             ai::AIActionLog* activity_log = nullptr,
                             std::shared_ptr<PlanningClients> registry = nullptr, ServiceCallbacks callbacks = {});
    ~PlanningService() override;

    Stores stores() const;
    Check check(const json& changes) const;

    json propose(const PlanningClient& client, const json& changes, const std::string& note) override;
    json confirm(const std::string& id);
    json decline(const std::string& id);
    // Takes the plan back from its proposal's undo record, else from the
    // record given (an activity entry's, once the proposal is gone).
    json undo(const std::string& id, const json& record = json());
    std::optional<json> describe(const PlanningClient& caller, const std::string& id) override;
    std::vector<json> waiting();
    bool plans_without_asking(const PlanningClient& client) const;

    json planning_brief() override;
    json read_days(const std::string& start, const std::optional<std::string>& end) override;

    PlanProposalStore& proposals() { return *proposals_; }

    // The name a notice uses for a client: "Claude" for the Claude Desktop
    // app's own client only; any other its name with whitespace collapsed,
    // at most 40 characters, or "An app on this PC".
    static std::string short_name(const PlanningClient& client);
    // What a status means in "it was {words}" ("set aside", "left unanswered
    // for a day", ...); an unknown status as it is.
    static std::string status_words(const std::string& status);
    // A planner's note: whitespace collapsed, dashes scrubbed, 500 characters.
    static std::string clean_note(const std::string& note);

private:
    json write(const json& proposal, bool confirmed);
    void call(const std::function<void(const json&)>& fn, const std::optional<json>& proposal);
    void changed();

    StoresFn stores_fn_;
    std::unique_ptr<PlanProposalStore> own_proposals_;
    PlanProposalStore* proposals_;
    ai::AIActionLog* activity_log_;
    std::shared_ptr<PlanningClients> registry_;
    ServiceCallbacks callbacks_;
};

}  // namespace orvane::planning
