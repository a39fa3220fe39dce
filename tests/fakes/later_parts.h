// Agent access, the planning side and the check-ins as a test hands them to
// a main window (Dashboard::attach_agent_access / attach_planning /
// attach_checkins): they answer from what
// the test puts in them and keep what the window asked.  A QObject each, so
// the window lets go of one that the test destroys first.
#pragma once

#include <QObject>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/json.h"
#include "gui/window/dashboard/later_parts.h"
#include "planning/planning_clients.h"

namespace orvane::test {

class AgentAccessSet final : public QObject, public gui::dashboard::AgentAccessLink {
public:
    std::shared_ptr<agent::LocalClientRegistry> reg;
    std::shared_ptr<agent::PairingDesk> pairing;
    gui::dashboard::AgentConnectInfo info;
    int toggles = 0;

    void apply_toggle() override { ++toggles; }
    gui::dashboard::AgentConnectInfo connect_info(bool) override { return info; }
    std::shared_ptr<agent::LocalClientRegistry> registry() override {
        if (!reg) throw std::runtime_error("no registry in this test");
        return reg;
    }
    std::shared_ptr<agent::PairingDesk> desk() override { return pairing; }
};

class PlanningSet final : public QObject, public gui::dashboard::PlanningLink {
public:
    std::vector<json> plans;
    // Each list the activity window's Undo handed over.
    std::vector<json> undone;

    gui::dashboard::PretendPlanner pretend_planner() override {
        throw std::runtime_error("no pretend planner in this test");
    }
    std::vector<json> plan_proposals() override { return plans; }
    QWidget* client_planning_block(std::shared_ptr<planning::PlanningClients>, const planning::ConnectedApp&,
                                   QWidget*) override {
        return nullptr;
    }
    void undo_activity_changes(const json& changes) override { undone.push_back(changes); }
};

// The check-ins: each saved schedule counted.
class CheckinSet final : public QObject, public gui::dashboard::CheckinLink {
public:
    int saves = 0;
    void schedule_saved() override { ++saves; }
};

}  // namespace orvane::test
