// The main window's side of planning as the start-up wires it: the plan
// proposal store on data/plan_proposals.json (made right after the main
// window), and the one planning service, built on the GUI thread before
// agent access starts, over the window's stores and its clock engine.
//
// The controller hangs on the window as a child object.  It offers Confirm,
// Not now and Undo for the plan review card, redraws Today after every
// planning change, and until the review card and the waiting notice exist
// it logs the id of a plan that starts waiting or went in without asking.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "core/json.h"

namespace orvane {
class ConfigManager;
class PlanProposalStore;
namespace gui::dashboard {
class Dashboard;
}
namespace planning {
class PlanningService;
}
}  // namespace orvane

namespace orvane::app {

inline constexpr const char* kPlanningControllerName = "planningController";

class PlanningController : public QObject {
public:
    PlanningController(gui::dashboard::Dashboard& window, ConfigManager& config);
    ~PlanningController() override;

    // The store the start-up made on the data folder; before it (or when
    // making it failed) the service keeps its proposals in memory.
    void attach_plan_proposals(std::unique_ptr<PlanProposalStore> store);
    // The one service (made on first use, on the GUI thread).
    planning::PlanningService& service();

    // What the person's Confirm, Not now and Undo run.
    json confirm(const std::string& id);
    json decline(const std::string& id);
    json undo(const std::string& id, const json& record = json());

    // The controller on that window, or nothing.
    static PlanningController* of(QObject* window);

private:
    gui::dashboard::Dashboard& window_;
    ConfigManager& config_;
    std::unique_ptr<PlanProposalStore> proposals_;
    std::unique_ptr<planning::PlanningService> service_;
};

// Makes the proposal store on `data_dir`/plan_proposals.json and hands it
// to the controller; a failure is logged and the service keeps its own
// store in memory.
void attach_plan_proposals(PlanningController& controller, const std::string& data_dir);

}  // namespace orvane::app
