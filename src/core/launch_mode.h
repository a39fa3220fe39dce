// How a start at log-on shows up: the three launch modes, the flags the
// log-on entry carries for each, and the rules that read a mode from a
// command line.  Pure text rules; the entry itself belongs to the OS layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane::launch {

inline constexpr char MODE_WINDOW[] = "window";
inline constexpr char MODE_HELLO[] = "hello";
inline constexpr char MODE_TRAY[] = "tray";
inline constexpr char DEFAULT_MODE[] = "window";

inline constexpr char LOGON_FLAG[] = "--logon-start";
inline constexpr char QUIET_START_FLAG[] = "--quiet-start";
inline constexpr char HELLO_FLAG[] = "--startup-hello";

// The modes in the order every list shows them.
const std::vector<std::string>& modes();

// Trimmed lower-case text when it names a mode, else "window".
std::string normalize_mode(const json& value);
// The flags of a mode (an unknown mode gets the window flags).
std::vector<std::string> flags_for_mode(std::string_view mode);
// "hello" with --startup-hello; else "tray" with --quiet-start; else "window".
std::string mode_from_argv(const std::vector<std::string>& args);
// Whether the system started the program: any of the three flags is there.
bool is_logon_launch(const std::vector<std::string>& args);
// mode_from_argv of a command line split at white space.
std::string mode_of_command(std::string_view command);
// The command without any of the three flags (as whole words), trimmed;
// the launcher part is never split, so blanks inside a path stay.
std::string strip_flags(std::string_view command);
// The command rewritten for a mode: the stripped command and the mode's
// flags, or `default_command` when nothing is left of it.
std::string apply_mode(std::string_view command, std::string_view mode, std::string_view default_command);

}  // namespace orvane::launch
