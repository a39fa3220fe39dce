// One turn of the companion conversation: the request the engine's chat()
// sends (a cached stable system block, an uncached live block, the recent
// messages and, when the message is about the screen, a picture of it), the
// streamed reply as it grows, and the reading of the answer into a reply and
// change objects, with the guard against a reply that says a change was made
// when none came with it.
//
// The pieces here are pure: the prompt's parts, the partial-reply reader,
// the change decoder and the claim test.  The engine's members that use them
// live in chat_request.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/action_language.h"
#include "core/json.h"

namespace orvane::ai {

inline constexpr int CHAT_MAX_TOKENS = 8192;
inline constexpr std::size_t CHAT_HISTORY_LIMIT = 20;
inline constexpr std::size_t CHAT_THREAD_LINES = 14;
// Earlier captures ride along only when older than this.
inline constexpr double CHAT_EARLIER_SCREEN_S = 90.0;

inline constexpr const char* CHAT_HISTORY_ERROR = "history must end with a user message";
inline constexpr const char* CHAT_LOCAL_UNAVAILABLE =
    "(local model is unavailable right now. Open Settings, Account, Local AI and try 'Test selected model'.)";
inline constexpr const char* CHAT_CORRECTION =
    "Correction: I have NOT actually made that change. My reply was about to claim I had, and a safeguard caught "
    "it. Ask me again and I'll attach the real change this time.";
inline constexpr const char* CHAT_INTEGRITY_CHECK =
    "SYSTEM INTEGRITY CHECK (the user did not type this): your reply claimed an action was completed, but your "
    "\"changes\" array was EMPTY, so nothing actually happened.  Respond again in the same JSON shape and either "
    "(a) include the real action object(s) in \"changes\", or (b) if you only meant to offer it, write the offer "
    "itself as a question ('Want me to add it?') and do not mention this check.  Never claim completed work "
    "without the matching change in the same reply.";
// Added to what was shown of a reply whose stream broke off.
inline constexpr const char* CHAT_CUT_OFF_NOTE = " (The answer was cut off.)";
inline constexpr const char* CHAT_NO_PROFILE = "No profile yet - just be supportive and friendly.";
inline constexpr const char* CHAT_SCREEN_BLOCKED =
    "SCREEN REQUEST BLOCKED: the user's message references their screen, but cloud screenshots are currently "
    "DISABLED (a privacy default).  You CANNOT see the screen - never pretend you can.  Say so in one plain "
    "sentence, and offer to turn screenshots on with the change {\"action\": \"set_setting\", \"key\": "
    "\"cloud_screenshot_analysis_enabled\", \"value\": true}; the app shows a privacy confirmation before it "
    "applies it.";

// What the person decided about this turn's screen picture in the review
// before it was sent: the approved image to use instead of a new capture,
// or nothing (skip: the turn goes without a picture).
struct ReviewedScreenshot {
    std::optional<std::string> image;
};

// What the caller knows besides the history; every part may be left empty.
struct ChatInputs {
    json config_data;      // the whole configuration, for the local model
    json profile;          // the profile record, or null
    json memory;           // memory records, or null
    json today_mission;    // today's day record, or null
    json today_stats;      // the day's figures and the caller's extra rows, or null
    json recent_activity;  // today's activity events, or null
    std::string situation_block;
    // How the surface applies a reply's changes; the teaching text says so.
    ChangeConfirmation confirmation = ChangeConfirmation::Offer;
    // The review's decision for this turn only.  While the person asked to
    // review screenshots, a turn without one takes no picture at all.
    std::optional<ReviewedScreenshot> reviewed_screenshot;
    // Called on the worker thread with the reply shown so far.
    std::function<void(const std::string&)> on_partial_reply;
};

struct ChatResult {
    std::string reply;
    json changes = json::array();  // action records
    // The turn carried what the screen shows (other apps, the activity
    // thread or notes, a screenshot): text from outside may have steered the
    // changes, so the surface offers them on a card even in "auto".
    bool changes_need_confirmation = false;
    json to_json() const {
        return json{{"reply", reply}, {"changes", changes}, {"changes_need_confirmation", changes_need_confirmation}};
    }
};

// The structured-output format of the chat: an object of `reply` (text) and
// `changes` (texts, each one action object as JSON), nothing else.
json chat_reply_format();

// The reply text that has arrived so far in a partial answer, decoded; ""
// before the field starts.  An escape cut off at the end is left out.
std::string extract_partial_reply(std::string_view buffer);

// Reads a streamed answer piece by piece and calls back with the reply as
// far as it has arrived, only when that text is not empty and differs from
// the one passed last: never a fragment, never the same text twice.
class PartialReplyFeed {
public:
    explicit PartialReplyFeed(std::function<void(const std::string&)> on_reply) : on_reply_(std::move(on_reply)) {}
    void add(std::string_view piece);
    // Everything received so far.
    const std::string& buffer() const { return buffer_; }

private:
    std::function<void(const std::string&)> on_reply_;
    std::string buffer_;
    std::string shown_;
};

// The action records of an answer's changes: texts parsed as JSON, records
// taken as they are, in order; anything else is dropped and counted.
json decode_chat_changes(const json& changes, int* dropped = nullptr);

// Whether a reply says that work was already done.
bool claims_completed_action(std::string_view reply);

// The user lines, then the user block ("About this user:" ..., "The user's
// goals:" with the About me text, or the no-profile line).
std::vector<std::string> chat_user_lines(const ChatInputs& in);
std::string chat_user_block(const ChatInputs& in, const std::string& about_me);

// The lowered message refers back in time ("where I left off", "earlier").
bool refers_back(std::string_view message);

}  // namespace orvane::ai
