#include "ai/mission_engine.h"

#include "ai/ai_engine.h"
#include "ai/mission_prompts.h"

namespace orvane::ai {

json MissionEngine::fallback_mission(const std::string& text) {
    return ai::fallback_mission(text);
}

namespace {

class EngineMissions : public MissionEngine {
public:
    explicit EngineMissions(std::shared_ptr<AIEngine> engine) : engine_(std::move(engine)) {}

    json parse_daily_mission(const std::string& text, const json& profile,
                             const std::optional<json>& energy) override {
        return engine_->parse_daily_mission(text, profile, energy.value_or(json(0)));
    }
    json propose_mission_split(const std::string& goal, const json& energy, const std::optional<std::string>& context,
                               const std::optional<std::vector<std::string>>& existing) override {
        return engine_->propose_mission_split(goal, energy, context.value_or(std::string()),
                                              existing.value_or(std::vector<std::string>{}));
    }
    std::optional<json> suggest_mission_downscale(const std::string& goal, const json& energy,
                                                  const json& tasks) override {
        return engine_->suggest_mission_downscale(goal, energy, tasks);
    }

    ConfigManager* config() const override { return &engine_->config(); }
    bool can_serve() override { return engine_->can_serve(); }

private:
    std::shared_ptr<AIEngine> engine_;
};

}  // namespace

std::shared_ptr<MissionEngine> mission_engine_of(std::shared_ptr<AIEngine> engine) {
    if (!engine) return nullptr;
    return std::make_shared<EngineMissions>(std::move(engine));
}

}  // namespace orvane::ai
