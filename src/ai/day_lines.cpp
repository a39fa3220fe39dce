#include "ai/day_lines.h"

#include "ai/ai_engine.h"
#include "data/cowork.h"

namespace orvane::ai {

namespace {

class EngineLines final : public DayLines {
public:
    explicit EngineLines(std::shared_ptr<AIEngine> engine) : engine_(std::move(engine)) {}

    std::string cowork_intro(const CoworkSession& session, const ::orvane::ProfileStore* profiles,
                             const ::orvane::MissionStore* missions) override {
        return engine_->cowork_intro(session, profiles, missions);
    }
    std::string cowork_checkin(const CoworkSession& session) override { return engine_->cowork_checkin(session); }
    std::optional<std::string> cowork_suggestion(const CoworkSession& session, const ::orvane::MissionStore* missions,
                                                 const ::orvane::ProfileStore* profiles, const std::string& current_app,
                                                 bool force) override {
        return engine_->cowork_suggestion(&session, missions, profiles, current_app, force);
    }
    std::string cowork_outro(const CoworkSession& session, bool completed) override {
        return engine_->cowork_outro(session, completed);
    }
    std::string grounding_message(int duration_minutes, const std::string& overwhelm_text,
                                  const ::orvane::MissionStore* missions, const ::orvane::ProfileStore* profiles) override {
        return engine_->grounding_message(duration_minutes, overwhelm_text, missions, profiles);
    }

private:
    std::shared_ptr<AIEngine> engine_;
};

}  // namespace

std::shared_ptr<DayLines> day_lines_of(std::shared_ptr<AIEngine> engine) {
    if (!engine) return nullptr;
    return std::make_shared<EngineLines>(std::move(engine));
}

}  // namespace orvane::ai
