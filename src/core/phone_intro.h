// The one-time capsule that tells the person the phone app exists: once
// ever, never right after a start, only after setup.  No GUI: the
// once-a-day check shows the capsule and calls these.
#pragma once

#include <string>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::phone_intro {

inline constexpr char INTRO_SHOWN_KEY[] = "phone_app_intro_at";
inline constexpr double BOOT_GRACE_S = 300;

// When the capsule was offered; 0 when never, missing or unreadable.
double intro_shown_at(const ConfigManager& config);
// Never twice (this run or ever), not before setup is done, not within
// BOOT_GRACE_S of the start (`boot_ts` 0 or less: unknown).
bool should_show_intro(double now, double boot_ts, double shown_at, bool setup_done = true,
                       bool shown_this_run = false);
// Stamps the capsule as shown (now when `now` is negative); the stamp.
double mark_intro_shown(ConfigManager& config, double now = -1);
// Clears the stamp (the capsule may come again) and names the keys it
// cleared, for the developer section.
std::vector<std::string> reset_intro(ConfigManager& config);

}  // namespace orvane::phone_intro
