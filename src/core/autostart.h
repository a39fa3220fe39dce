// Start at log-on and developer mode.
//
// Whether the program starts when the person signs in is whether the
// log-on entry exists (oslayer/logon_entry.h); how it shows up then is the
// launch mode carried as flags on the entry's command (core/launch_mode.h).
// The entry is "Orvane"; an entry under the product's earlier name is read
// when "Orvane" is missing and removed by every write.  A true setting
// never creates the entry at start: only the person turning the switch on
// does.  GUI thread only; nothing here throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {
class ConfigManager;
}

namespace orvane::autostart {

inline constexpr char ENTRY_NAME[] = "Orvane";
inline constexpr char EARLIER_ENTRY_NAME[] = "Zuveve";
inline constexpr char DEV_VARIABLE[] = "ZUVEVE_DEV";

// The log-on command that starts a program (os::logon_program) in the
// mode (its flags after it).
std::string command_for(std::string_view program, std::string_view mode);
// The command for the running executable's absolute path (window when no
// mode is given).
std::string default_command(std::string_view mode = "window");
// The stored command ("Orvane", else the earlier entry); nothing when
// neither exists or on any error.
std::optional<std::string> current_command();
bool is_enabled();
// The mode the stored command starts in; "window" without one.
std::string current_mode();
// On: writes "Orvane" with the command (default: the default command of
// the mode); off: removes it.  Either way the earlier entry goes.
bool set_enabled(bool on, const std::optional<std::string>& command = std::nullopt, std::string_view mode = "window");
// Rewrites the stored command for the mode; false when there is none.
bool set_mode(std::string_view mode);
// Makes the entry match the saved choices: "removed", "absent",
// "unchanged", "updated" or "failed".
std::string reconcile(bool enabled, std::string_view mode);

// ZUVEVE_DEV (trimmed, any case) is one of 1, on, yes, true; else the
// configuration's settings.dev_mode when one is given; else false.
bool is_dev_mode(const ConfigManager* config = nullptr);

}  // namespace orvane::autostart
