// Agent access, the planning side, the check-ins, co-working, the
// reminders' toast channel and the goal drafts as a test hands them to a
// main window (Dashboard::attach_agent_access, attach_planning,
// attach_checkins, attach_coworking, attach_reminder_toast,
// attach_goal_drafts): they answer from what the test puts in them and keep
// what the window asked.  A QObject each, so the window lets go of one that
// the test destroys first.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/json.h"
#include "gui/window_api/later_parts.h"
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

// Co-working: each form asked for, each countdown that rang and each switch
// kept; `opened` and `ring`, when set, run besides.
class CoworkSet final : public QObject, public gui::dashboard::CoworkLink {
public:
    int dialogs = 0;
    std::vector<json> rings;
    std::vector<bool> toggles;
    std::function<void()> opened;
    std::function<void(const json& timer)> ring;

    void open_cowork_dialog() override {
        ++dialogs;
        if (opened) opened();
    }
    void on_timer_finished_here(const json& timer) override {
        rings.push_back(timer);
        if (ring) ring(timer);
    }
    void on_cowork_toggle(bool on) override { toggles.push_back(on); }
};

// The reminders' toast channel: each message kept.
class ReminderToastSet final : public QObject, public gui::dashboard::ReminderToastLink {
public:
    QStringList said;
    void say_reminder_toast(const QString& message) override { said << message; }
};

// The goal drafts: `state` is the Calendar's offer; every ask is kept and
// answered as asked.
class GoalDraftsSet final : public QObject, public gui::dashboard::GoalDraftsLink {
public:
    QString state;
    std::vector<gui::dashboard::PageDraftAsk> page_asks;
    // The announce_failure of each goal-list ask.
    std::vector<bool> list_asks;

    bool start_page_draft(const gui::dashboard::PageDraftAsk& ask) override {
        page_asks.push_back(ask);
        return true;
    }
    bool start_draft(bool announce_failure) override {
        list_asks.push_back(announce_failure);
        return true;
    }
    QString offer_state() override { return state; }
};

}  // namespace orvane::test
