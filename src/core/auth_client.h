// The account routes of the backend service this program calls, and the one
// way every backend client of the program forms the backend's address.
// Each call blocks (up to timeout_ms()), never throws, and answers an
// AuthResult the caller branches on.  A request goes only to an https
// address (plain http only to this machine), so neither a password nor a
// session token ever crosses the network in clear, and never across a
// redirect.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::auth {

inline constexpr int TIMEOUT_MS = 10000;
inline constexpr int HEARD_FROM_DETAIL_MAX = 200;
inline constexpr char USER_AGENT[] = "Orvane/1";
inline constexpr char SESSION_HEADER[] = "x-session-token";
inline constexpr char OS_HEADER[] = "x-orvane-os";
// The code of an answer that was never asked for because the address would
// carry the request in clear.
inline constexpr char INSECURE_BACKEND[] = "insecure_backend";

struct AuthResult {
    bool ok = false;
    json data;               // the decoded answer on success; null on failure
    std::string error_code;  // the server's code, or network, unexpected, http_<status>
    std::string error_message;
    int http_status = 0;     // 0 when no HTTP answer arrived
};

// The backend's base address for every backend client of the program:
// `zuveve_backend_url` when set and backend_override_ok, else the hosted address (the setting
// `hosted_backend_url`, which holds the built-in address unless an install
// points elsewhere); blanks and trailing slashes removed.  Never throws.
std::string backend_base_url(const ConfigManager& config);
// `base` trimmed with its trailing slashes removed.
std::string without_trailing_slashes(std::string base);

// A loopback host name: localhost, ::1 or an address in 127.0.0.0/8.
bool is_loopback_host(const std::string& host);
// Whether a request may go to this address: https, or plain http to the
// loopback host.  Every account call asks this before sending anything.
bool token_may_go_to(const std::string& url);
// Whether a backend address override may be used: https with a host, or
// plain http only to 127.0.0.1, ::1 or localhost, and never with a user
// part.  An override that fails this is not used by any backend client
// (the session token goes wherever the override points).
bool backend_override_ok(const std::string& url);

// The time-out of every account call.  Tests shorten it; the program
// never changes it.
int timeout_ms();
void set_timeout_ms(int ms);

// `keep_going` (optional on every call) is asked during the request; false
// aborts it.  `os` is the OS-share value: sent as x-orvane-os when not empty.
using KeepGoing = std::function<bool()>;

// POST /v1/auth/signup {email, password?}: an empty password asks for an
// account that signs in by e-mailed link only, and is left out.
AuthResult signup(const std::string& base_url, const std::string& email, const std::string& password = {},
                  const std::string& os = {}, const KeepGoing& keep_going = {});
// POST /v1/auth/signin {email, password}: a session_token and user, or
// requires_verification.  The password is sent exactly as typed.
AuthResult signin(const std::string& base_url, const std::string& email, const std::string& password,
                  const std::string& os = {}, const KeepGoing& keep_going = {});
// POST /v1/auth/signout with the session.
AuthResult signout(const std::string& base_url, const std::string& token, const KeepGoing& keep_going = {});
// GET /v1/auth/me with the session: a success says the session still holds.
AuthResult get_me(const std::string& base_url, const std::string& token, const std::string& os = {},
                  const KeepGoing& keep_going = {});
// POST /v1/auth/magic-request {email}.
AuthResult request_magic_link(const std::string& base_url, const std::string& email,
                              const KeepGoing& keep_going = {});
// GET /v1/auth/magic-consume?token=...: a session, shaped as signin's.
AuthResult consume_magic_link(const std::string& base_url, const std::string& link_token,
                              const std::string& os = {}, const KeepGoing& keep_going = {});
// POST /v1/auth/reset/request {email}.
AuthResult request_password_reset(const std::string& base_url, const std::string& email,
                                  const KeepGoing& keep_going = {});
// POST /v1/auth/reset/confirm {token, new_password}: a session.
AuthResult confirm_password_reset(const std::string& base_url, const std::string& reset_token,
                                  const std::string& new_password, const KeepGoing& keep_going = {});
// POST /v1/auth/verify-email/request {email}.
AuthResult request_email_verification(const std::string& base_url, const std::string& email,
                                      const KeepGoing& keep_going = {});
// GET /v1/auth/export with the session: everything the service holds.
AuthResult export_account(const std::string& base_url, const std::string& token, const KeepGoing& keep_going = {});
// POST /v1/auth/heard-from with the session: where the person heard of the
// program.  `source` is trimmed; `detail` is trimmed, cut to
// HEARD_FROM_DETAIL_MAX characters and left out when empty.
AuthResult heard_from(const std::string& base_url, const std::string& token, const std::string& source,
                      const std::string& detail = {}, const KeepGoing& keep_going = {});
// POST /v1/auth/account/delete {confirm: true} with the session.
AuthResult delete_account(const std::string& base_url, const std::string& token, const KeepGoing& keep_going = {});

// The HTTP reason phrase of a status ("Unauthorized" for 401); "HTTP " and
// the number for one without a common phrase.
std::string reason_phrase(int status);

}  // namespace orvane::auth
