// The companion's messages to the person's browsers: which connected browser
// a request means and, when exactly one qualifies, one nudge for it in the
// browser nudge queue.  Delivery is not decided here: the queue's gates
// (away, paused, quiet, the shared gap) decide at that browser's next poll.
// Which browser is in front comes from the caller's routing snapshot; this
// module reads no browsing data.  Log lines carry the nudge id, the source
// and the hold reason, never the text.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane::agent {

struct LocalClient;
class BrowserNudgeStore;

// Browser nudges one applied change list may send (counted by the caller).
inline constexpr int MAX_PER_TURN = 2;
// Least time between two nudges queued here for the same browser.
inline constexpr double MIN_GAP_SECONDS = 30.0;
// Sources remembered in the send-time table before the oldest go.
inline constexpr std::size_t MAX_TRACKED = 40;
// Longest browser name taken from a request, in characters.
inline constexpr std::size_t MAX_ASKED = 40;

namespace plan_status {
inline constexpr const char* READY = "ready";
inline constexpr const char* ASK = "ask";
inline constexpr const char* NOT_CONNECTED = "not_connected";
inline constexpr const char* NOTHING_CONNECTED = "nothing";
inline constexpr const char* NO_TEXT = "no_text";
inline constexpr const char* TOO_SOON = "too_soon";
inline constexpr const char* CANCELLED = "cancelled";
}  // namespace plan_status

inline constexpr const char* CONNECT_STEPS =
    "Open the browser you want, add the Orvane extension to it, and press Connect this browser inside the "
    "extension. Orvane asks you here with a card that names the browser and everything it will be able to see. "
    "Press Allow and it is connected. Nothing is copied and no code appears on screen.";
inline constexpr const char* ASK_ONE =
    "I cannot tell which browser you meant, because none of them is in front of you right now.";

// One connected browser.
struct Browser {
    std::string source;  // unique in a list; where its nudges are queued
    std::string name;
    bool in_front = false;
    std::vector<std::string> aliases;  // the source and the slugs of its names

    std::string label() const;
    bool has_alias(std::string_view slug) const;
};

struct Plan {
    std::string status;
    std::string text;  // the cleaned nudge text
    std::optional<Browser> browser;
    std::vector<Browser> choices;
    std::string requested;  // the browser as asked, collapsed and cut

    std::string source() const { return browser ? browser->source : std::string(); }
    std::string label() const { return browser ? browser->label() : std::string(); }
};

struct Sent {
    bool ok = false;
    std::string status;
    std::string nudge_id;
    std::string holding;
    std::string label;
    std::string source;
};

// Whether the words ask for the browser the person is in ("", "me", "this
// one", "current", ...) rather than one by name.
bool wants_current(std::string_view requested);

// The browsers a nudge could reach: claimed, switched on, one per source
// (the first registered wins), in registry order.
std::vector<Browser> connected(const std::vector<LocalClient>& clients);
// A copy with `in_front` set from the routing snapshot's rows; an
// unreadable snapshot marks none.
std::vector<Browser> mark_front(std::vector<Browser> browsers, const json& routing);
// (the one browser meant, or nothing; the candidates when several fit).
std::pair<std::optional<Browser>, std::vector<Browser>> resolve(std::string_view requested,
                                                                const std::vector<Browser>& browsers);

// Pure: what sending `text` to `requested` would do.
Plan plan(std::string_view text, std::string_view requested, const std::vector<LocalClient>& clients,
          const json& routing = json());

// When each browser last had a nudge from one sender (the companion's
// browser messages keep one).  Any thread.
class SendGaps {
public:
    // Whether that browser had no nudge from here for MIN_GAP_SECONDS; `now`
    // 0 is the current time.
    bool may_send(std::string_view source, double now = 0) const;
    void record(const std::string& source, double stamp);

private:
    mutable std::mutex mu_;
    std::map<std::string, double, std::less<>> sent_at_;
};

// Queues at most one nudge for a ready plan, at least MIN_GAP_SECONDS after
// the last one `gaps` saw go to that browser.
Sent send(BrowserNudgeStore* queue, SendGaps& gaps, const Plan* plan, double now = 0);

std::string sent_sentence(const Sent& sent);
// Why nothing was queued; empty for a cancelled plan.  The sent's status
// counts when one is given and it is not ok, else the plan's.
std::string refusal_sentence(const Plan* plan, const Sent* sent = nullptr);
std::string ask_sentence(const Plan& plan);

}  // namespace orvane::agent
