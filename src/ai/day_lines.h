// What the co-working flow and calm down ask of the AI engine, as one small
// interface: their workers hold it by shared ownership and tests script the
// answers.  The real one forwards to an AIEngine.  Every call blocks for at
// most one model request; the lines with a fixed fallback never come back
// empty from the engine, the suggestion may answer nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace orvane {
struct CoworkSession;
class MissionStore;
class ProfileStore;
}  // namespace orvane

namespace orvane::ai {

class AIEngine;

class DayLines {
public:
    virtual ~DayLines() = default;
    virtual std::string cowork_intro(const CoworkSession& session, const ::orvane::ProfileStore* profiles,
                                     const ::orvane::MissionStore* missions) = 0;
    virtual std::string cowork_checkin(const CoworkSession& session) = 0;
    // Nothing when there is nothing concrete to offer; `force` is a
    // request the person made.
    virtual std::optional<std::string> cowork_suggestion(const CoworkSession& session, const ::orvane::MissionStore* missions,
                                                         const ::orvane::ProfileStore* profiles, const std::string& current_app,
                                                         bool force) = 0;
    virtual std::string cowork_outro(const CoworkSession& session, bool completed) = 0;
    virtual std::string grounding_message(int duration_minutes, const std::string& overwhelm_text,
                                          const ::orvane::MissionStore* missions, const ::orvane::ProfileStore* profiles) = 0;
};

// The engine's own lines behind the interface (the engine is shared); null
// for a null engine.
std::shared_ptr<DayLines> day_lines_of(std::shared_ptr<AIEngine> engine);

}  // namespace orvane::ai
