// The day form's three mission requests as one small interface, so the
// form's workers hold what they call by shared ownership and tests can
// script the answers.  The real one forwards to an AIEngine.
//
// An engine that does not take an argument it was given throws
// ArgumentsRefused; the workers then ask again with fewer arguments.  The
// engine of this program takes them all.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

class AIEngine;

class ArgumentsRefused : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class MissionEngine {
public:
    virtual ~MissionEngine() = default;
    // `energy` left out: asked without it.
    virtual json parse_daily_mission(const std::string& text, const json& profile,
                                     const std::optional<json>& energy) = 0;
    // `context` and `existing` left out: asked without them.
    virtual json propose_mission_split(const std::string& goal, const json& energy,
                                       const std::optional<std::string>& context,
                                       const std::optional<std::vector<std::string>>& existing) = 0;
    virtual std::optional<json> suggest_mission_downscale(const std::string& goal, const json& energy,
                                                          const json& tasks) = 0;
    // The mission built by rules alone, with no model (never fails).
    virtual json fallback_mission(const std::string& text);
    // The configuration the engine was built with, or null (the form asks
    // it whether cloud calls are allowed).
    virtual ConfigManager* config() const { return nullptr; }
    // Whether a model (or, fully local, the local side) could answer now;
    // the suggestions are not asked for without one.  An engine that keeps
    // no such state can always answer.
    virtual bool can_serve() { return true; }
};

// The engine's own requests behind the interface (the engine is shared).
std::shared_ptr<MissionEngine> mission_engine_of(std::shared_ptr<AIEngine> engine);

}  // namespace orvane::ai
