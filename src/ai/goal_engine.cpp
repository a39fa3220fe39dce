#include "ai/goal_engine.h"

#include "ai/ai_engine.h"

namespace orvane::ai {

namespace {

class EngineGoals : public GoalEngine {
public:
    explicit EngineGoals(std::shared_ptr<AIEngine> engine) : engine_(std::move(engine)) {}

    std::string goal_coach_reply(const std::vector<json>& conversation, const json& profile, const json& mission,
                                 const std::vector<std::string>& memories, const std::string& situation) override {
        return engine_->goal_coach_reply(conversation, profile, mission, memories, situation);
    }
    json goal_plan_from_chat(const std::vector<json>& conversation) override {
        return engine_->goal_plan_from_chat(conversation);
    }
    std::vector<std::string> break_down_goal(const std::string& title, const std::string& horizon,
                                             const std::string& child_horizon, int count,
                                             const std::string& guidance) override {
        return engine_->break_down_goal(title, horizon, child_horizon, count, guidance);
    }
    std::optional<json> refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                           const ::orvane::ProfileStore* profiles) override {
        return engine_->refresh_rhythm_now(missions, store, profiles);
    }
    ConfigManager* config() const override { return &engine_->config(); }

private:
    std::shared_ptr<AIEngine> engine_;
};

}  // namespace

std::shared_ptr<GoalEngine> goal_engine_of(std::shared_ptr<AIEngine> engine) {
    if (!engine) return nullptr;
    return std::make_shared<EngineGoals>(std::move(engine));
}

}  // namespace orvane::ai
