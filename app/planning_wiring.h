// The main window's side of planning by connected apps.  The start-up makes
// the controller right after the window, hands it the plan proposal store on
// data/plan_proposals.json, and has it make the one planning service on the
// GUI thread (the first review redraw) before agent access starts.
//
// The controller turns what the service reports into what the person sees
// and answers:
//   - a 45 s desktop capsule when a plan arrives: Review and Later for a plan
//     that waits, Undo and Show me for one that went straight in;
//   - the review at the top of the Calendar page: one waiting line per plan
//     that awaits a yes, and the card of the plan being reviewed;
//   - the undo of a whole plan in one press, from the card, the capsule,
//     Ctrl+Z (the window's undo entry "a plan") and the Companion activity
//     window, whose plan entries come here and never through the change
//     dispatcher (so no change list an AI sends can undo a plan);
//   - the two planning switches of a connected app's Settings card;
//   - the developer operations of the pretend planner (a real registered
//     client without a usable token) and the brief as text.
//
// The controller hangs on the window as a child object; its state lives
// here.  GUI thread only; nothing locks.  Every call on the window's other
// parts is guarded, so a failure there leaves the rest of a step going.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/window_api/later_parts.h"
#include "planning/planning_clients.h"

class QDate;
class QWidget;

namespace orvane {
class ConfigManager;
class PlanProposalStore;
namespace gui::dashboard {
class Dashboard;
}
namespace gui::calendar_view {
class CalendarPage;
}
namespace gui::controls {
class UiPorts;
}
namespace planning {
class PlanningService;
}
}  // namespace orvane

namespace orvane::app {

inline constexpr const char* kPlanningControllerName = "planningController";
inline constexpr int PLAN_NOTICE_MS = 45000;
inline constexpr const char* PLAN_UNDO_LABEL = "a plan";
inline constexpr const char* PRETEND_NAME = "Pretend planner";

// What the controller reaches of the window and the configuration; the
// program answers it over the main window (make_planning_side).
class PlanningWindow {
public:
    virtual ~PlanningWindow() = default;
    // The window's Calendar page, or null.
    virtual gui::calendar_view::CalendarPage* calendar() = 0;
    // Hands changes that are not plan undos to the window's change dispatcher.
    virtual void apply_changes(const json& changes) = 0;
    // The connected apps (the local client registry); throws when it
    // cannot be had.
    virtual std::shared_ptr<planning::PlanningClients> registry() = 0;
    // The developer section's modal result (title, message, error).
    virtual void dev_result(const QString& title, const QString& message, bool error) = 0;
    // Refreshes the Settings list of connected software.
    virtual void refresh_connected_apps() = 0;
};

class PlanningController : public QObject, public gui::dashboard::PlanningLink {
public:
    // The notices, toasts and the samples' question go through `ui`; the
    // rest of the window through `parts`.  Both outlive the controller.
    PlanningController(gui::dashboard::Dashboard& window, ConfigManager& config, gui::controls::UiPorts& ui,
                       PlanningWindow& parts);
    ~PlanningController() override;

    // Keeps the store and drops any service made before, so the next one
    // is made over it.
    void attach_plan_proposals(std::unique_ptr<PlanProposalStore> store);
    // Writes what the plan proposal store holds (a way out that destroys
    // nothing).  Any thread.
    void flush_proposals();
    // The one service, made on first use.
    planning::PlanningService& service();

    // --- The review and the person's answers
    // Shows the window on the Calendar with that plan's card at the top.
    void open_review(const std::string& id);
    void close_review();
    // Confirm: writes the plan and pushes the undo entry "a plan"; a plan no
    // longer waiting closes its card and says the service's sentence.
    json confirm(const std::string& id);
    // Not now: sets the plan aside.
    json decline(const std::string& id);
    // Takes the whole plan back (with an activity entry's record when the
    // proposal is no longer kept) and says so in a toast.
    json undo(const std::string& id, const json& record = json());
    // Redraws the review at the top of the Calendar page.
    void refresh_review();
    // The Companion activity window's Undo: every "undo_plan" entry is
    // undone here; every other entry, in order, goes in one list to the
    // change dispatcher.
    void undo_activity_changes(const json& changes) override;

    // The id of the plan whose card is open, if any.
    const std::optional<std::string>& open_id() const { return open_id_; }
    const std::vector<std::string>& undo_notes() const { return undo_notes_; }

    // The planning switches of one connected app's Settings card.
    QWidget* client_planning_block(std::shared_ptr<planning::PlanningClients> registry,
                                   const planning::ConnectedApp& client, QWidget* parent = nullptr) override;
    // The window's way to the pretend app, and every stored plan proposal
    // for the one-file export.
    gui::dashboard::PretendPlanner pretend_planner() override;
    std::vector<json> plan_proposals() override;

    // --- Developer operations
    // The pretend app, registered the first time (its token dropped at
    // once, so agent access refuses it); throws when the registry fails.
    std::pair<std::shared_ptr<planning::PlanningClients>, planning::ConnectedApp> dev_pretend_planner();
    // The three-day sample plan and its note, against `today`.
    static std::pair<json, std::string> dev_plan_sample(const QDate& today);
    void dev_plan_simulate();
    void dev_plan_brief();
    void dev_plan_toggle_no_ask();

    // The controller on that window, or nothing.
    static PlanningController* of(QObject* window);

private:
    void on_waiting(const json& proposal);
    void on_applied(const json& proposal);
    void on_changed();
    void push_undo(const std::string& id);
    void show_notice(const QString& text, const QString& first, std::function<void()> on_first,
                     const QString& second, std::function<void()> on_second);
    void say(const QString& text);

    gui::dashboard::Dashboard& window_;
    ConfigManager& config_;
    gui::controls::UiPorts& ui_;
    PlanningWindow& parts_;
    std::unique_ptr<PlanProposalStore> proposals_;
    std::unique_ptr<planning::PlanningService> service_;
    std::optional<std::string> open_id_;
    std::vector<std::string> undo_notes_;
};

// The window's planning side: the controller (a child of the window) over
// the window's own parts.
PlanningController& make_planning_side(gui::dashboard::Dashboard& window, ConfigManager& config,
                                       gui::controls::UiPorts& ui);

// Makes the proposal store on `data_dir`/plan_proposals.json and hands it
// to the controller; a failure is logged and the service keeps its own
// store in memory.
void attach_plan_proposals(PlanningController& controller, const std::string& data_dir);

}  // namespace orvane::app
