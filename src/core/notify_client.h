// The maker's messages on the backend: the list of what waits for this
// account (direct messages and announcements), its acknowledgement, and the
// vetting of a message's one button.  A message may only open an https page,
// a mail link or the program's own feedback form; anything else leaves it
// without a button.
//
// Best effort throughout: nothing here throws, and a failure reads as
// "nothing came".  A message's words never reach a log line.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::notify {

inline constexpr int TIMEOUT_MS = 8000;
inline constexpr char LIST_ROUTE[] = "/v1/notifications";
inline constexpr char ACK_ROUTE[] = "/v1/notifications/ack";
inline constexpr const char* ACTION_SCHEMES[] = {"https://", "mailto:"};
inline constexpr char FEEDBACK_ACTION[] = "orvane://feedback";
inline constexpr int MAX_ACTION_URL = 512;   // characters
inline constexpr int MAX_ACTION_LABEL = 40;  // characters
inline constexpr int MAX_SUBJECT = 200;      // characters
inline constexpr char DEFAULT_ACTION_LABEL[] = "Open";
inline constexpr const char* FEEDBACK_CATEGORIES[] = {"bug", "feature", "praise", "other"};
inline constexpr char DIRECT[] = "direct";
inline constexpr char BROADCAST[] = "broadcast";

// A message's identity on this machine: its `id` as text (a number in its
// JSON form); empty when it has none.
std::string note_id(const json& note);
// The message's kind, "direct" when it names none.
std::string note_kind(const json& note);

// Whether the address is the program's own feedback link: orvane://feedback,
// any case, followed by nothing or by "?", "/" or "#".
bool is_feedback_url(const std::string& url);
// (subject, category) carried by a feedback link's query: the subject
// trimmed and cut to MAX_SUBJECT, the category lower-cased and kept only
// when it is one of the four kinds.  Empty when absent.
std::pair<std::string, std::string> feedback_prefill(const std::string& url);

// (address, label) of the message's button, or two empty texts when it has
// none that may be opened.
std::pair<std::string, std::string> action_from(const json& note);
// The message with its action_url and action_label settled by action_from;
// anything but an object comes back as it was.
json normalize_note(const json& note);

struct Fetched {
    json notifications = json::array();  // each through normalize_note, in the server's order
    long long latest_broadcast_ts = 0;
};
// GET /v1/notifications.  Empty when either argument is empty, when the
// answer is not an object with a true `ok`, and on any failure (logged
// "notifications fetch failed: ...").  Blocks up to the time-out.
Fetched fetch_notifications(const std::string& backend_url, const std::string& session_token);

// POST /v1/notifications/ack {direct_keys, broadcast_ts}.  True on success;
// true without a call when there is nothing to acknowledge; false on any
// failure (logged "notifications ack failed: ...") or an empty address or
// token.
bool ack_notifications(const std::string& backend_url, const std::string& session_token,
                       const std::vector<std::string>& direct_keys, long long broadcast_ts);

// The keys to acknowledge: the `key` of every direct message of the list
// that has one and whose id is among `stored`, in list order.
std::vector<std::string> direct_keys_of(const json& notifications, const std::set<std::string>& stored);

// Hands a poll's list to whoever keeps the inbox and waits for it: the ids
// it now holds, or nothing when the delivery failed.
using Deliver = std::function<std::optional<std::set<std::string>>(const json& notifications)>;

enum class PollOutcome { NoSession, Empty, NotDelivered, Acknowledged, AckFailed };

// One poll, blocking (a worker thread): the saved session (none: stop), the
// list, the delivery, then the acknowledgement of what was stored only, so
// a message the inbox never took is sent again by the next poll.  Never
// throws (a failure is logged "notification poll failed: ...").
PollOutcome poll_once(ConfigManager& config, const Deliver& deliver);


}  // namespace orvane::notify
