// One raw request to the loopback agent-access bridge, shaped like the
// browser extension's own calls but without its browser headers, so the
// server binds nothing to it.  Blocking: call it from a worker thread only,
// since the server answers several tools on the GUI thread and a call made
// there would wait on itself until the time-out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::gui::dev_probes {

inline constexpr int BRIDGE_CALL_TIMEOUT_MS = 6000;

// The throwaway client the developer probes register, found again by name.
inline constexpr char DEV_TEST_CLIENT_NAME[] = "Dev test client (throwaway)";
inline constexpr char DEV_TEST_CLIENT_ORIGIN[] = "chrome-extension://devdevdevdevdevdevdevdevdevdevde";

struct BridgeReply {
    int status = 0;  // 0: nothing answered at all
    json payload = json::object();
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
    // A header's value (name without case), or "".
    std::string header(const std::string& name) const;
};

// "http://127.0.0.1:<port>/mcp".
std::string bridge_url(int port);

// method "POST" (a tools/call of `tool` with `arguments`) or "OPTIONS" (the
// browser's preflight).  A 2xx answer's body parsed as JSON (blank: an empty
// object); an HTTP error status with an empty object; anything else (refused,
// timed out, an unparsable body) status 0 with {"_reason": <kind of failure>}.
BridgeReply dev_bridge_call(const std::string& url, const std::string& token, const std::string& origin,
                            const std::string& tool, const std::string& method = "POST",
                            const json& arguments = json::object(), int timeout_ms = BRIDGE_CALL_TIMEOUT_MS);

// One request on the loopback host with the same reading of the answer.
BridgeReply loopback_request(const std::string& method, const std::string& url,
                             const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                             int timeout_ms = BRIDGE_CALL_TIMEOUT_MS);

// A token cut to its first four characters and a run of dots, for every
// readout that must not show it whole.
std::string masked_token(const std::string& token);

}  // namespace orvane::gui::dev_probes
