// The opt-in sharing of the operating system's version with the account:
// off by default; while off, every carrying call says "clear" so that the
// service forgets whatever it kept.  Only the short version string goes:
// no edition, serial, machine name or hardware.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::os_share {

inline constexpr char SETTING_KEY[] = "share_os_opt_in";  // under `settings`
inline constexpr char HEADER[] = "x-orvane-os";
inline constexpr char CLEAR[] = "clear";
inline constexpr int MAX_LEN = 60;
inline constexpr int WIN11_MIN_BUILD = 22000;
inline constexpr char THREAD_NAME[] = "os-share";

// The switch; a setting that cannot be read counts as off.
bool is_enabled(const ConfigManager& config);

// The short string for a platform that reports itself as `name` with this
// release text, and (Windows only) build and major version numbers; at most
// MAX_LEN characters.  "Windows 11 (build 26100)", "Linux 6.1.0-18-amd64".
std::string describe(const std::string& name, const std::string& release, int build, int major);
// describe() of this machine, read through the OS layer; never throws.
std::string os_string();

// What the next carrying call sends: CLEAR while the switch is off (or the
// string is empty), else os_string().
std::string header_value(const ConfigManager& config);
// {HEADER: header_value} for merging into a request's headers.
std::map<std::string, std::string> headers(const ConfigManager& config);

// Sends the current value at once, on a thread of its own named "os-share",
// and returns at once: with a saved session, one GET /v1/auth/me carrying
// the header; with none, nothing.  Every failure is swallowed (the next
// start-up check sends the value again).  `done`, when given, runs on that
// thread at the end.  `config` must outlive the thread (the program's one
// configuration does).
void push_now(ConfigManager& config, std::function<void()> done = {});

}  // namespace orvane::os_share
