// The goal surfaces' model requests (a coaching turn, a plan from the
// conversation, a goal's steps) and the rhythm pass, as one small
// interface, so their workers hold what they call by shared ownership and
// tests can script the answers.  The real one forwards to a shared AIEngine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
class MissionStore;
class ProfileStore;
class RhythmStore;
}  // namespace orvane

namespace orvane::ai {

class AIEngine;

class GoalEngine {
public:
    virtual ~GoalEngine() = default;
    // The coach's reply ("" when no model answered).  `conversation` holds
    // {role, content} turns; `mission` is today's record form or null.
    virtual std::string goal_coach_reply(const std::vector<json>& conversation, const json& profile,
                                         const json& mission, const std::vector<std::string>& memories,
                                         const std::string& situation) = 0;
    // A goal tree from the conversation, or an empty record.
    virtual json goal_plan_from_chat(const std::vector<json>& conversation) = 0;
    // Step titles for a goal; empty on any failure.
    virtual std::vector<std::string> break_down_goal(const std::string& title, const std::string& horizon,
                                                     const std::string& child_horizon, int count,
                                                     const std::string& guidance) = 0;
    // Runs the rhythm analysis and stores the new report in `store`; its
    // summary, or nothing when the pass made no report.
    virtual std::optional<json> refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                                   const ::orvane::ProfileStore* profiles) = 0;
    // The configuration the engine answers for (the fully local check), or null.
    virtual ConfigManager* config() const { return nullptr; }
};

// The engine's own requests behind the interface; null for no engine.
std::shared_ptr<GoalEngine> goal_engine_of(std::shared_ptr<AIEngine> engine);

}  // namespace orvane::ai
