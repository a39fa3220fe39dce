// The header's star capsule remembers two things in config.json's state:
// that its X was pressed, and the rating that last went through from this
// machine.  Either one keeps it away for good; nothing else in state is
// touched.  No GUI: the header asks header_visible.
#pragma once

#include <array>

namespace orvane {
class ConfigManager;
}

namespace orvane::rating_capsule {

inline constexpr char DISMISSED_KEY[] = "rating_capsule_dismissed";
inline constexpr char RATED_KEY[] = "rating_capsule_rated";
inline constexpr std::array<const char*, 2> STATE_KEYS = {DISMISSED_KEY, RATED_KEY};

// The stamps; a missing or unreadable value (or a failed read) is 0.
bool dismissed(const ConfigManager& config);
int rated(const ConfigManager& config);

// Stores 1 in the dismissed stamp.
void mark_dismissed(ConfigManager& config);
// Stores the larger of 1 and `rating` as the rated stamp.
void mark_rated(ConfigManager& config, int rating);
// Stores 0 in both (the developer section) and names their keys.
std::array<const char*, 2> reset(ConfigManager& config);

// The capsule is wanted while signed in and neither stamp is set.
bool header_visible(const ConfigManager& config, bool signed_in);

}  // namespace orvane::rating_capsule
