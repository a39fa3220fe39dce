// Progressive firmness: repeat drift makes the nudge voice firmer.  Every
// distraction nudge is counted against its local day; consecutive drift days
// plus today's own count give a level from 0 to 3 that drives the tone rule,
// the comedy personas' intensity, the drift re-nudge gap and auto-enforce.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::firmness {

inline constexpr int BAD_DAY_NUDGES = 3;
inline constexpr int HEAVY_DAY_NUDGES = 8;
inline constexpr int MAX_LEVEL = 3;
inline constexpr int DAYS_KEPT = 8;

// A stored count that is not a number: the level cannot be worked out.
class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts one distraction nudge against the local date of `now` (the current
// time when absent).  Failures are ignored.
void record_nudge(ConfigManager& config, std::optional<double> now = std::nullopt);

bool enabled(const ConfigManager& config);

// 0..3 whatever the switches say.  Throws HistoryError on a stored count that
// is not a number.
int drift_level(const ConfigManager& config, std::optional<double> now = std::nullopt);

// drift_level when progressive firmness is on, else 0.  Throws like drift_level.
int firmness_level(const ConfigManager& config, std::optional<double> now = std::nullopt);

// "roast", "clingy", "brutal", or empty text for the default voice.
std::string active_persona(const ConfigManager& config);

// The tone instruction for a nudge prompt; empty text for the normal voice.
// A history that cannot be read gives the normal voice.
std::string tone_voice_rule(const ConfigManager& config, std::optional<double> now = std::nullopt);

// The multiplier of the drift re-nudge gap (1.0 when the history cannot be read).
double nudge_throttle_scale(const ConfigManager& config, std::optional<double> now = std::nullopt);

// Auto-enforce is on and the drift level has reached its threshold (false
// when the history cannot be read).
bool auto_enforce_ready(const ConfigManager& config, std::optional<double> now = std::nullopt);

// The texts, for the developer preview and the tests.
std::string firmness_text(int level);
std::string persona_text(const std::string& persona, int level);

}  // namespace orvane::firmness
