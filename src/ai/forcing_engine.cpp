#include "ai/forcing_engine.h"

#include <typeinfo>

namespace orvane::ai {

namespace {

class EngineForcing : public ForcingEngine {
public:
    explicit EngineForcing(std::shared_ptr<AIEngine> engine) : engine_(std::move(engine)) {}

    std::optional<std::string> generate_daily_reflection_message(const DayStores& stores) override {
        return engine_->generate_daily_reflection_message(stores);
    }
    std::optional<std::string> generate_compassion_message_now(const ::orvane::ProfileStore* profiles,
                                                               const MissionStore* missions) override {
        return engine_->generate_compassion_message_now(profiles, missions);
    }
    std::optional<std::string> generate_weekly_retrospective_now(const DayStores& stores) override {
        return engine_->generate_weekly_retrospective_now(stores);
    }
    std::optional<json> refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                           const ::orvane::ProfileStore* profiles) override {
        return engine_->refresh_rhythm_now(missions, store, profiles);
    }
    std::optional<json> run_adaptive_tuning_now(const ::orvane::ProfileStore* profiles, const MissionStore* missions,
                                                const std::function<void(const json&)>& apply) override {
        return engine_->run_adaptive_tuning_now(profiles, missions, apply);
    }
    std::optional<json> consolidate_memories_now(ProfileStore& profiles, const MissionStore* missions) override {
        return engine_->consolidate_memories_now(profiles, missions);
    }
    std::optional<std::string> summarize_day(const json& context) override {
        return engine_->providers().summarize_day(context);
    }
    bool has_client() override { return engine_->get_client() != nullptr; }
    std::vector<std::string> chat_provider_names() override {
        std::vector<std::string> names;
        for (const auto& provider : engine_->chain_for("chat")) {
            if (!provider) continue;
            std::string name = provider->name();
            if (name.empty()) {
                const auto& object = *provider;
                name = typeid(object).name();
            }
            names.push_back(std::move(name));
        }
        return names;
    }

private:
    std::shared_ptr<AIEngine> engine_;
};

}  // namespace

std::shared_ptr<ForcingEngine> forcing_engine_of(std::shared_ptr<AIEngine> engine) {
    if (!engine) return nullptr;
    return std::make_shared<EngineForcing>(std::move(engine));
}

}  // namespace orvane::ai
