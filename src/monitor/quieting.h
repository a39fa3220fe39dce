// Notification quieting: each kind of pop-up can be silenced until turned
// back on, or for a while; plus the avoidance ask when silence runs for
// hours, and the background AI gate, which stands every background model
// call down while everything is quiet.  All state lives in the
// configuration; nothing here keeps a lock of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class ConfigManager;

namespace quiet {

inline constexpr const char* NUDGES = "nudges";
inline constexpr const char* REMINDERS = "reminders";
inline constexpr const char* SELF_CARE = "self_care";
inline constexpr const char* LEARNING = "learning";
inline constexpr const char* PROACTIVE = "proactive";

// The five types in their fixed order.
const std::vector<std::string>& categories();
// The type's label ("Focus nudges", ...), empty text for an unknown type.
std::string label(std::string_view type);

inline constexpr double STREAK_GAP_SEC = 900.0;
inline constexpr double REASK_SEC = 28800.0;
inline constexpr double DECLINE_RESPECT_SEC = 86400.0;

struct GatedPath {
    const char* key;
    const char* description;
    const char* asked_by;
};
const std::vector<GatedPath>& gated_paths();
const std::vector<std::string>& keeps_running();

// `now` is epoch seconds; 0 means the current time.
bool is_muted(ConfigManager& config, std::string_view type, double now = 0);
bool all_muted(const ConfigManager& config);
void set_all(ConfigManager& config, bool muted);
bool any_muted(ConfigManager& config, double now = 0);
std::vector<std::string> muted_categories(ConfigManager& config, double now = 0);
bool everything_quiet(ConfigManager& config, double now = 0);
double timer_until(const ConfigManager& config, std::string_view type, double now = 0);
// Removes lapsed timers; true when one was removed.
bool maybe_expire(ConfigManager& config, double now = 0);
void set_muted(ConfigManager& config, std::string_view type, bool muted);
void mute_for(ConfigManager& config, std::string_view type, double minutes, double now = 0);
void clear_mutes(ConfigManager& config);
bool muted_or_paused(ConfigManager& config, double now = 0);
// Start of the current unbroken silence, or 0 when nothing is silenced.
double update_quiet_streak(ConfigManager& config, double now = 0);
bool should_ask_avoidance(ConfigManager& config, double now = 0);
void mark_avoidance_asked(ConfigManager& config, double now = 0);
void mark_avoidance_declined(ConfigManager& config, double now = 0);

// False while everything is quiet.  Fails open.
bool background_ai_allowed(ConfigManager& config);
std::string why(ConfigManager& config);
std::string report(ConfigManager& config);

// Forgets the remembered gate state (tests).
void reset_gate_memory();

}  // namespace quiet
}  // namespace orvane
