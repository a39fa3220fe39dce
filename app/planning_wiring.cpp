#include "planning_wiring.h"

#include "agent/planning_clients.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/plan_proposals.h"
#include "gui/dashboard/dashboard.h"
#include "planning/planning_service.h"

namespace orvane::app {

namespace {

std::string id_of(const json& proposal) {
    const auto it = proposal.find("id");
    return it != proposal.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

PlanningController::PlanningController(gui::dashboard::Dashboard& window, ConfigManager& config)
    : QObject(&window), window_(window), config_(config) {
    setObjectName(QString::fromLatin1(kPlanningControllerName));
}

PlanningController::~PlanningController() = default;

PlanningController* PlanningController::of(QObject* window) {
    if (!window) return nullptr;
    return dynamic_cast<PlanningController*>(window->findChild<QObject*>(QString::fromLatin1(kPlanningControllerName)));
}

void PlanningController::attach_plan_proposals(std::unique_ptr<PlanProposalStore> store) {
    if (service_) {
        // The service holds the store it was made with; a late store is kept
        // for the next start.
        log::info("plan proposals: the planning service already runs on its own store");
        return;
    }
    proposals_ = std::move(store);
}

planning::PlanningService& PlanningController::service() {
    if (service_) return *service_;
    gui::dashboard::Dashboard* w = &window_;
    ConfigManager* config = &config_;
    auto stores = [w, config] {
        const gui::dashboard::WindowStores& s = w->stores();
        planning::Stores out;
        out.mission_store = s.mission_store;
        out.goal_store = s.goal_store;
        out.reminder_store = s.reminder_store;
        out.rhythm_store = s.rhythm_store;
        out.config = config;
        // The window's one engine, read at each call.
        out.clock_engine = [w] { return w->clock_engine(); };
        return out;
    };
    std::shared_ptr<planning::PlanningClients> registry;
    try {
        registry = agent::planning_clients(config_);
    } catch (const std::exception&) {
        log::warningf("planning: the client registry is not available (%s)", caught_kind());
    }
    planning::ServiceCallbacks callbacks;
    callbacks.on_waiting = [](const json& p) { log::infof("plan proposal %s waits for the person", id_of(p)); };
    callbacks.on_applied = [](const json& p) { log::infof("plan proposal %s went in without asking", id_of(p)); };
    callbacks.on_changed = [w] {
        if (w->hooks().refresh_today) w->hooks().refresh_today(*w);
    };
    service_ = std::make_unique<planning::PlanningService>(std::move(stores), proposals_.get(),
                                                           window_.stores().ai_actions_log, std::move(registry),
                                                           std::move(callbacks));
    return *service_;
}

json PlanningController::confirm(const std::string& id) { return service().confirm(id); }

json PlanningController::decline(const std::string& id) { return service().decline(id); }

json PlanningController::undo(const std::string& id, const json& record) { return service().undo(id, record); }

void attach_plan_proposals(PlanningController& controller, const std::string& data_dir) {
    try {
        controller.attach_plan_proposals(
            std::make_unique<PlanProposalStore>(data_dir + "/" + std::string(PLAN_PROPOSALS_FILE)));
    } catch (const std::exception&) {
        log::warningf("plan proposals unavailable: %s", caught_kind());
    }
}

}  // namespace orvane::app
