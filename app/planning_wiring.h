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
namespace planning {
class PlanningService;
}
}  // namespace orvane

namespace orvane::app {

inline constexpr const char* kPlanningControllerName = "planningController";
inline constexpr int PLAN_NOTICE_MS = 45000;
inline constexpr const char* PLAN_UNDO_LABEL = "a plan";
inline constexpr const char* PRETEND_NAME = "Pretend planner";

// What the controller reaches outside itself.  Each has a real default set
// by the constructor; tests put recorders in their place.
struct PlanningSeams {
    // The window's Calendar page, or null.
    std::function<gui::calendar_view::CalendarPage*()> calendar;
    // A desktop capsule with two buttons, each with its action, shown for
    // PLAN_NOTICE_MS; throws when it cannot be shown.
    std::function<void(const QString& text, const QString& first, std::function<void()> on_first,
                       const QString& second, std::function<void()> on_second)>
        notice;
    // An info toast over the window.
    std::function<void(const QString& text)> toast;
    // A success toast over the window.
    std::function<void(const QString& text)> toast_success;
    // Hands changes that are not plan undos to the window's change dispatcher.
    std::function<void(const json& changes)> apply_changes;
    // The connected apps (the local client registry); throws when it
    // cannot be had.
    std::function<std::shared_ptr<planning::PlanningClients>()> registry;
    // The developer section's modal result (title, message, error).
    std::function<void(const QString& title, const QString& message, bool error)> dev_result;
    // The developer section's question before a sample writes into the
    // person's real data: true to go ahead.
    std::function<bool(const QString& title, const QStringList& writes, const QString& undo)> dev_confirm_samples;
    // Refreshes the Settings list of connected software (empty: nothing).
    std::function<void()> refresh_connected_apps;

    template <class Census>
    void describe(Census& c) const {
        c.required("calendar", calendar);
        c.required("notice", notice);
        c.required("toast", toast);
        c.required("toast_success", toast_success);
        c.required("apply_changes", apply_changes);
        c.required("registry", registry);
        c.required("dev_result", dev_result);
        c.required("dev_confirm_samples", dev_confirm_samples);
        c.required("refresh_connected_apps", refresh_connected_apps);
    }
};

class PlanningController : public QObject {
public:
    PlanningController(gui::dashboard::Dashboard& window, ConfigManager& config);
    ~PlanningController() override;

    PlanningSeams& seams() { return seams_; }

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
    void undo_activity_changes(const json& changes);

    // The id of the plan whose card is open, if any.
    const std::optional<std::string>& open_id() const { return open_id_; }
    const std::vector<std::string>& undo_notes() const { return undo_notes_; }

    // The planning switches of one connected app's Settings card.
    QWidget* client_planning_block(std::shared_ptr<planning::PlanningClients> registry,
                                   const planning::ConnectedApp& client, QWidget* parent = nullptr);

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
    PlanningSeams seams_;
    std::unique_ptr<PlanProposalStore> proposals_;
    std::unique_ptr<planning::PlanningService> service_;
    std::optional<std::string> open_id_;
    std::vector<std::string> undo_notes_;
};

// Makes the proposal store on `data_dir`/plan_proposals.json and hands it
// to the controller; a failure is logged and the service keeps its own
// store in memory.
void attach_plan_proposals(PlanningController& controller, const std::string& data_dir);

}  // namespace orvane::app
