// Judges one moment of activity against today's mission, the allow rules
// the user taught, the profile's own app lists and built-in knowledge of
// common productive and distracting programs.  No model is asked, nothing
// is written, and nothing carries over from one call to the next.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "monitor/exe_names.h"

namespace orvane {

class ConfigManager;

namespace states {
inline constexpr const char* ON_TASK = "on_task";
inline constexpr const char* PROBABLY_ON_TASK = "probably_on_task";
inline constexpr const char* UNCLEAR = "unclear";
inline constexpr const char* PROBABLY_DISTRACTED = "probably_distracted";
inline constexpr const char* DISTRACTED = "distracted";
inline constexpr const char* BLOCKED_ACTIVITY = "blocked_activity";
inline constexpr const char* SENSITIVE_CONTEXT = "sensitive_context";
inline constexpr const char* MONITORING_PAUSED = "monitoring_paused";
}  // namespace states

bool is_focused_state(std::string_view state);     // on_task, probably_on_task
bool is_distracted_state(std::string_view state);  // probably_distracted, distracted, blocked_activity
bool is_no_nudge_state(std::string_view state);    // the focused ones, unclear, sensitive_context, monitoring_paused

// From this much idle time on the user is away for certain.
inline constexpr double AWAY_CERTAIN_SECONDS = 900.0;

// Built-in process-name sets: exact lower-case executable names, matched whole.
const ExeNameSet& productive_apps();
const ExeNameSet& distracting_apps();

struct ClassificationResult {
    std::string state;
    double confidence = 0.0;  // clamped to 0..1 by make()
    std::string reason;
    bool needs_ai_followup = false;
    std::string notes;  // never filled here

    static ClassificationResult make(std::string state, double confidence, std::string reason,
                                     bool needs_ai_followup = false);
};

// The current profile's lists, from the profile store of the AI engine.
class ProfileSource {
public:
    virtual ~ProfileSource() = default;
    // The profile as a mapping (productive_apps, distracting_apps,
    // user_permanent_allowlist); null when there is none.
    virtual json current_profile() const = 0;
};

class LocalClassifier {
public:
    explicit LocalClassifier(const ConfigManager& config, const ProfileSource* profiles = nullptr);

    // `mission` is the day's mission as a mapping, or null when none is set.
    // Throws std::runtime_error when an allow-list entry is not a record or
    // the stored idle threshold is not a number.
    ClassificationResult classify(const json& context, const json& mission) const;

private:
    const ConfigManager& config_;
    const ProfileSource* profiles_;
};

}  // namespace orvane
