// The anonymous usage counts: while the person has switched them on (off
// by default), each counted moment sends its name with a random id of this
// install, and nothing else: no account, no session, no content.  Fire and
// forget: it never blocks, never retries and never reports a failure.
#pragma once

#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::telemetry {

inline constexpr char ROUTE[] = "/v1/usage";
inline constexpr char THREAD_NAME[] = "usage-ping";
inline constexpr char USER_AGENT[] = "Orvane/1";
inline constexpr int TIMEOUT_MS = 6000;

// The switch; a setting that cannot be read counts as off.
bool is_enabled(const ConfigManager& config);
// The stored install id, made (a random version-4 UUID) and stored first
// when there is none; a failure to store it still gives the id.
std::string install_id(ConfigManager& config);
// The event as sent: trimmed and lower-cased.
std::string event_name(const std::string& event);
// Sends one event while the switch is on: POST {install_id, events: [name]}
// to the backend's usage route, on a thread of its own named "usage-ping"
// that owns everything it uses and is never waited for.  Never raises.
void track(const std::string& event, ConfigManager* config);
// The same request on the calling thread, waited for: false when nothing
// went (switch off, blank event, no backend) or the request failed.  For
// a caller already on a thread of its own that reports when it is done.
bool send_now(const std::string& event, ConfigManager& config);

}  // namespace orvane::telemetry
