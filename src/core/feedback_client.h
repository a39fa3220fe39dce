// The feedback form's one backend route: POST /v1/feedback with the
// message, the kind, an optional e-mail for a reply and who and what sent
// it.  No session goes with it, so anyone can write, signed in or not.
// The message and the e-mail are the person's own words: they are sent and
// never logged.
#pragma once

#include <string>

#include "core/json.h"

namespace orvane::feedback {

inline constexpr char ROUTE[] = "/v1/feedback";
inline constexpr int TIMEOUT_MS = 8000;
inline constexpr char DEFAULT_CATEGORY[] = "other";

// The four kinds a message can be, in the order the form offers them.
bool is_category(const std::string& key);

// The operating system's name and release as the platform reports them,
// joined by one blank ("Linux 6.1.0-18-amd64"); never throws.
std::string os_name();

// {category, message, email, account_id, app_version, os}: the message and
// the e-mail trimmed, a kind that is none of the four read as "other".
json build_body(const std::string& category, const std::string& message, const std::string& email,
                const std::string& account_id, const std::string& app_version, const std::string& os);

struct PostResult {
    bool ok = false;
    // Why it did not go: the server's own error message, "HTTP <status>",
    // or the transfer's description of what went wrong.
    std::string error;
};

// Posts the body to `base_url` + ROUTE.  Blocks up to the time-out and never
// throws.  An address that would carry the words across the network in
// clear (plain http to anything but this machine) is refused unsent.
PostResult post_feedback(const std::string& base_url, const json& body);


}  // namespace orvane::feedback
