// What the main window asks of the parts the start-up makes after it:
// agent access, the planning side, the companion's check-ins, co-working,
// Take a breath, the reminders' toast channel and the goal drafts.  Each is
// an interface the program implements (app/agent_access_wiring.cpp,
// app/planning_wiring.cpp, app/chat_wiring.h, gui/companion_chat/cowork_flow,
// gui/calendar_clock/reminders, gui/day/goal_draft_ui) and hands to the
// window once the part exists (`Dashboard::attach_agent_access`,
// `attach_planning`, `attach_checkins`, `attach_coworking`,
// `attach_calm_down`, `attach_reminder_toast`, `attach_goal_drafts`); until
// then, and in a test window that attaches none, the window works without
// it: Settings shows agent access as off and has no planning switches, the
// export has no plans, a saved check-in schedule restarts nothing, the
// Co-work pill opens nothing and the search palette offers no co-working, a
// countdown that runs out here rings nothing, the two Settings switches save
// their key alone, the timer's words are said at the top of the window and
// no goal draft is asked for.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/secret_place.h"
#include "gui/window_api/page_links.h"

class QWidget;

namespace orvane::agent {
class LocalClientRegistry;
class PairingDesk;
}  // namespace orvane::agent
namespace orvane::planning {
class PlanningClients;
struct ConnectedApp;
}  // namespace orvane::planning

namespace orvane::gui::dashboard {

// What agent access tells Settings: the port, the agent token (empty when
// it cannot be had) and whether the server is up.
struct AgentConnectInfo {
    int port = 0;
    std::string token;
    bool running = false;
    SecretPlace token_place = SecretPlace::Nowhere;
};

// Agent access as the window reaches it, on the GUI thread.
class AgentAccessLink {
public:
    virtual ~AgentAccessLink() = default;
    // Starts or stops the server to match the setting.
    virtual void apply_toggle() = 0;
    // The port, token and state; `create` mints the agent client again
    // after a revoke.
    virtual AgentConnectInfo connect_info(bool create) = 0;
    // The local client registry (the old agent token is migrated into it,
    // except in a self-test); throws once agent access has ended.
    virtual std::shared_ptr<agent::LocalClientRegistry> registry() = 0;
    // The one pairing desk; null once agent access has ended.
    virtual std::shared_ptr<agent::PairingDesk> desk() = 0;
};

// The developer pretend planning app: the connected apps and its record.
using PretendPlanner = std::pair<std::shared_ptr<planning::PlanningClients>, planning::ConnectedApp>;

// The planning side as the window reaches it.
class PlanningLink {
public:
    virtual ~PlanningLink() = default;
    // The developer pretend planning app, registered the first time it is
    // asked for; throws when the registry cannot be had.
    virtual PretendPlanner pretend_planner() = 0;
    // Every stored plan proposal, for the one-file export (may throw).
    virtual std::vector<json> plan_proposals() = 0;
    // The two planning switches of one non-browser client's Settings card;
    // null for none.
    virtual QWidget* client_planning_block(std::shared_ptr<planning::PlanningClients> registry,
                                           const planning::ConnectedApp& client, QWidget* parent) = 0;
    // The Companion activity window's Undo: plan undos go to the planning
    // side, the rest to the change dispatcher.
    virtual void undo_activity_changes(const json& changes) = 0;
};

// The companion's check-ins as the window reaches them: their schedule was
// saved (the Settings page's Save or the companion's own), so their timer
// reads the interval and the switch again.
class CheckinLink {
public:
    virtual ~CheckinLink() = default;
    virtual void schedule_saved() = 0;
};

// Co-working as the window reaches it: the header's Co-work pill, the
// search palette, the features directory and the developer menu open its
// form; a countdown that ran out here rings (the phone's ring, the bell and
// the capsule); the Settings switch saves its key and shows or hides the
// pill.
class CoworkLink {
public:
    virtual ~CoworkLink() = default;
    virtual void open_cowork_dialog() = 0;
    virtual void on_timer_finished_here(const json& timer) = 0;
    virtual void on_cowork_toggle(bool on) = 0;
};

// Take a breath's Settings switch: saves its key and shows or hides the
// Today page's Break button.
class CalmDownLink {
public:
    virtual ~CalmDownLink() = default;
    virtual void on_calm_down_toggle(bool on) = 0;
};

// The reminders' toast channel: a message said at the top where the person
// is looking (a finished countdown's words when no capsule shows).
class ReminderToastLink {
public:
    virtual ~ReminderToastLink() = default;
    virtual void say_reminder_toast(const QString& message) = 0;
};

// How the About me page draft is asked for.  force: a person asked, so a
// page drafted before may be drafted again; replace: the draft may take the
// place of words already on the page; announce_failure: a draft that comes
// to nothing says so; show_me: the success line waits until the window can
// be seen and offers a way to the page.
struct PageDraftAsk {
    bool force = false;
    bool replace = false;
    bool announce_failure = false;
    bool show_me = true;
};

// The goal drafts from the setup answers, on the GUI thread.
class GoalDraftsLink {
public:
    virtual ~GoalDraftsLink() = default;
    // The About me page draft; true when the model was asked.
    virtual bool start_page_draft(const PageDraftAsk& ask) = 0;
    // The Calendar's goal-list draft; true when the model was asked.
    virtual bool start_draft(bool announce_failure) = 0;
    // The Calendar's offer: "busy" while the goal-list draft runs, "offer"
    // when one may be asked for, else empty.
    virtual QString offer_state() = 0;
};

// The parts as the wiring census reads them off the window: the running
// program hands each over before the census is taken.
struct LaterParts {
    AgentAccessLink* agent_access = nullptr;
    PlanningLink* planning = nullptr;
    CheckinLink* checkins = nullptr;
    CoworkLink* coworking = nullptr;
    CalmDownLink* calm_down = nullptr;
    ReminderToastLink* reminder_toast = nullptr;
    GoalDraftsLink* goal_drafts = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("agent_access", agent_access);
        c.required("planning", planning);
        c.required("checkins", checkins);
        c.required("coworking", coworking);
        c.required("calm_down", calm_down);
        c.required("reminder_toast", reminder_toast);
        c.required("goal_drafts", goal_drafts);
    }
};

}  // namespace orvane::gui::dashboard
