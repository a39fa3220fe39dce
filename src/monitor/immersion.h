// Whether the person is in the middle of a game: a full-screen window, or a
// known game in the process name or window title.  A short lull in input
// reads as a pause in play (a menu, a death screen, a lobby), the moment a
// held block may go ahead.
#pragma once

#include <string>
#include <vector>

namespace orvane {

class ConfigManager;
struct ForegroundContext;

namespace immersion {

// The built-in game patterns, matched in the process name and title together.
extern const std::vector<std::string> DEFAULT_PATTERNS;

// The built-in patterns plus settings.immersive_apps (trimmed, lower-cased,
// empty ones dropped).
std::vector<std::string> patterns(const ConfigManager& config);
// settings.immersion_break_idle_seconds; 2.5 when unreadable.
double break_idle_s(const ConfigManager& config);

// Full screen, or a pattern in "<app lower-cased> <title lower-cased>";
// false on any failure.
bool is_immersive(const ConfigManager& config, const ForegroundContext& ctx);
// The context's idle seconds have reached the break threshold.
bool is_at_break(const ConfigManager& config, const ForegroundContext& ctx);
// A good moment to interrupt: immersion awareness off, not immersive, or
// at a break.
bool good_moment(const ConfigManager& config, const ForegroundContext& ctx);

}  // namespace immersion
}  // namespace orvane
