// Where the person heard of the program: the answer the first-run questions
// put in the profile goes to the signed-in account once.  This is the rule
// and its stamp in config.json's state; the timers and the thread that
// drive it belong to the start-up.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/auth_client.h"
#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::heard_from {

// The ten sources the backend accepts: the stored values of the setup's
// heard_from question, in its order.
const std::vector<std::string>& sources();
inline constexpr char STATE_KEY[] = "heard_from_sent_at";
inline constexpr int DETAIL_MAX = 200;
inline constexpr int AFTER_ONBOARDING_DELAY_MS = 20000;
inline constexpr int AFTER_BOOT_DELAY_MS = 60000;

// The outcome of an attempt whose backend address may not carry the
// session token (not https, and not plain http to this machine).
inline constexpr char INSECURE_BACKEND[] = "insecure_backend";

// (source, detail) from the profile's heard_from and heard_from_detail,
// trimmed, the detail cut to DETAIL_MAX characters; two empty texts for a
// source not in sources() or no profile.  The detail is the person's own
// words: it is never logged.
std::pair<std::string, std::string> answer(const json& profile);

// The stamp: when the answer was settled for good; 0 when pending,
// missing or unreadable.
double sent_at(const ConfigManager& config);
double stamp_sent(ConfigManager& config, double now = -1);

// Sets the stamp to 0, so the answer goes again; the key reset.
std::string reset_stamp(ConfigManager& config);

// The outcome in plain words (the developer section shows it).
std::string describe(const std::string& outcome);

bool should_send(const std::string& source, double stamp, bool has_session);

// (outcome, settled for good) of one answer of the route.
std::pair<std::string, bool> settle(const auth::AuthResult& result);

using SendFn = std::function<auth::AuthResult(const std::string& base, const std::string& token,
                                              const std::string& source, const std::string& detail)>;

// One attempt from start to end: no_answer, no_session, already_sent,
// insecure_backend, or what the send settled to (sent and bad_source write
// the stamp).  Never throws for a bad stamp or a missing profile.
std::string attempt(ConfigManager& config, const json& profile, const std::string& token,
                    const std::string& base_url, const SendFn& send, bool force = false, double now = -1);

}  // namespace orvane::heard_from
