// The account routes of the backend service this program calls.  Each call
// blocks (up to TIMEOUT_MS), never throws, and answers an AuthResult the
// caller branches on.  The session token travels only to an https address
// (plain http only to this machine) and never across a redirect.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"

namespace orvane::auth {

inline constexpr int TIMEOUT_MS = 10000;
inline constexpr int HEARD_FROM_DETAIL_MAX = 200;
inline constexpr char USER_AGENT[] = "Orvane/1";

struct AuthResult {
    bool ok = false;
    json data;               // the decoded answer on success; null on failure
    std::string error_code;  // the server's code, or network, unexpected, http_<status>
    std::string error_message;
    int http_status = 0;     // 0 when no HTTP answer arrived
};

// A loopback host name: localhost, ::1 or an address in 127.0.0.0/8.
bool is_loopback_host(const std::string& host);
// Whether a session token may be sent to this address: https, or plain
// http to the loopback host.
bool token_may_go_to(const std::string& url);

// POST /v1/auth/heard-from with the session token: where the person heard
// of the program.  `source` is trimmed; `detail` is trimmed, cut to
// HEARD_FROM_DETAIL_MAX characters and left out when empty.  An address the
// token may not go to sends nothing and answers the code "insecure_backend".
// `keep_going` is asked during the request; false aborts it.
AuthResult heard_from(const std::string& base_url, const std::string& token, const std::string& source,
                      const std::string& detail = {}, const std::function<bool()>& keep_going = {});

}  // namespace orvane::auth
