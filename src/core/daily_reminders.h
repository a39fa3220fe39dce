// The once-a-day reminders' rules (no GUI): which reminders exist, when one
// is due again (a new local calendar day since it last showed), and the
// stamps in config.json's state that remember when each last showed.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane {
class ConfigManager;
}

namespace orvane::daily_reminders {

inline constexpr std::array<const char*, 3> REMINDERS = {"finish_setup", "no_mission", "sync_stuck"};
inline constexpr int CHECK_EVERY_MS = 600000;
inline constexpr int TOUR_NO_MISSION_DELAY_MS = 600000;

// "daily_reminder_" + name + "_shown_at" (under state).
std::string state_key(std::string_view name);
// The local calendar day (YYYY-MM-DD) of an epoch time; throws on a time
// that has no day.
std::string local_day(double epoch_seconds);
// Due when the condition holds and it never showed, or showed on another
// local day (a day that cannot be read counts as another).
bool should_show(double now, double last_stamp, bool condition);
// A reminder's stamp; 0 when missing or unreadable.
double last_shown(const ConfigManager& config, std::string_view name);
// Writes a reminder's stamp (now by default).
void stamp_shown(ConfigManager& config, std::string_view name, double when = -1);
// Sets the given stamps to 0 and touches nothing else.
void reset_stamps(ConfigManager& config, std::initializer_list<std::string_view> names);
// Whether the AI still needs setting up: setup finished, the auth mode
// (trimmed; empty reads as "hosted") is "hosted", and the engine cannot
// serve.  `can_serve` is asked only when the cheaper answers did not settle
// it; its failure counts as "cannot serve".
bool ai_setup_needed(bool onboarded, const std::string& auth_mode, const std::function<bool()>& can_serve);

}  // namespace orvane::daily_reminders
