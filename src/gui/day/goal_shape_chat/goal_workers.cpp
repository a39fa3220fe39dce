#include "gui/day/goal_shape_chat/goal_workers.h"

#include "core/caught.h"

namespace orvane::gui::goal_shape {

CoachWorker::CoachWorker(std::shared_ptr<ai::GoalEngine> engine, std::vector<json> conversation, json profile,
                         json mission, std::vector<std::string> memories, std::string situation)
    : engine_(std::move(engine)), conversation_(std::move(conversation)), profile_(std::move(profile)),
      mission_(std::move(mission)), memories_(std::move(memories)), situation_(std::move(situation)) {}

void CoachWorker::run() {
    std::string reply;
    try {
        if (engine_) reply = engine_->goal_coach_reply(conversation_, profile_, mission_, memories_, situation_);
    } catch (...) {
        log_caught("goal coach turn");
        reply.clear();
    }
    emit done(QString::fromStdString(reply));
}

PlanWorker::PlanWorker(std::shared_ptr<ai::GoalEngine> engine, std::vector<json> conversation)
    : engine_(std::move(engine)), conversation_(std::move(conversation)) {}

void PlanWorker::run() {
    json plan = json::object();
    try {
        if (engine_) plan = engine_->goal_plan_from_chat(conversation_);
    } catch (...) {
        log_caught("goal plan from chat");
        plan = json::object();
    }
    emit done(plan);
}

CallWorker::CallWorker(std::function<json()> call) : call_(std::move(call)) {}

void CallWorker::run() {
    json answer;
    try {
        if (call_) answer = call_();
    } catch (...) {
        log_caught("goal surface call");
        answer = nullptr;
    }
    emit done(answer);
}

}  // namespace orvane::gui::goal_shape
