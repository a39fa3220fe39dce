// The engine's long-cycle jobs forced now (the daily reflection, the
// compassion message, the weekly retrospective, the rhythm refresh,
// adaptive tuning, memory consolidation, the day's summary) and the two
// readings of its wiring a health check takes, as one small interface, so
// the developer section's workers hold what they call by shared ownership
// and tests can script the answers.  The real one forwards to a shared
// AIEngine.  Every entry blocks for its model call; any may throw.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/json.h"

namespace orvane::ai {

class ForcingEngine {
public:
    virtual ~ForcingEngine() = default;
    virtual std::optional<std::string> generate_daily_reflection_message(const DayStores& stores) = 0;
    virtual std::optional<std::string> generate_compassion_message_now(const ::orvane::ProfileStore* profiles,
                                                                       const MissionStore* missions) = 0;
    virtual std::optional<std::string> generate_weekly_retrospective_now(const DayStores& stores) = 0;
    virtual std::optional<json> refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                                   const ::orvane::ProfileStore* profiles) = 0;
    virtual std::optional<json> run_adaptive_tuning_now(const ::orvane::ProfileStore* profiles,
                                                        const MissionStore* missions,
                                                        const std::function<void(const json&)>& apply) = 0;
    virtual std::optional<json> consolidate_memories_now(ProfileStore& profiles, const MissionStore* missions) = 0;
    // The provider chain's day summary for the context.
    virtual std::optional<std::string> summarize_day(const json& context) = 0;
    // Whether a model client could be had (building one when none is cached).
    virtual bool has_client() = 0;
    // The names of the chat operation's providers, in chain order (a
    // provider without a name gives its type's name).
    virtual std::vector<std::string> chat_provider_names() = 0;
};

// The engine's own entries behind the interface; null for no engine.
std::shared_ptr<ForcingEngine> forcing_engine_of(std::shared_ptr<AIEngine> engine);

}  // namespace orvane::ai
