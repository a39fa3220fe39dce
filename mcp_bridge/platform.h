// What the bridge needs of the system it runs on, kept apart from the rest
// so the Windows file compiles on its own (no JSON, no curl).
#pragma once

#include <string>

namespace orvane::mcp_bridge {

// Windows console events that mean "close now": Ctrl+C, Ctrl+Break, the
// console window closed, log-off and shut-down.
inline constexpr int CLOSE_EVENTS[] = {0, 1, 2, 5, 6};

// Registers the console close handler (Windows only); whether it is in
// place.  Anywhere else it registers nothing and answers false.
bool exit_when_asked();

// For a close event: the note on standard error, then the process ends at
// once with 0 (the main thread may be blocked reading standard input, so
// nothing gentler would be seen).  Any other event: false, not handled.
bool on_console_event(int event);

// Puts standard input and output into binary mode where that is a thing;
// false when either of them is missing.
bool standard_streams_ready();

// The folder programs keep the person's own settings in: $XDG_CONFIG_HOME
// (or ~/.config) on Linux, %APPDATA% on Windows; empty when the environment
// names none.
std::string user_config_folder();

// Writes `bytes` to `path` through a temporary file beside it that is moved
// over it in one step, readable and writable by the owner alone.  False
// when any step failed (the old file then stays as it was).
bool write_private_file(const std::string& path, const std::string& bytes);

// One line on standard error, "orvane bridge: " and the text; a failure
// to write is ignored.
void note(const char* text);

}  // namespace orvane::mcp_bridge
