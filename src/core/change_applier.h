// The one change applier: every list of change objects (from the companion,
// adaptive tuning or an agent) is applied through it on the GUI thread.
// The companion's window implements it; until it is installed a recording
// stand-in keeps what it was given and applies nothing.
//
// Keys that begin with "_" are the applier's own notes on a change while it
// is applied (what a remove took off, the id a notification was saved under,
// ...), which its read-back trusts.  They are dropped from every incoming
// change on entry, so a change can never arrive carrying a forged note.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

namespace change_keys {
inline constexpr char PART_OF_SITE[] = "_part_of_site";
inline constexpr char PART_WHY[] = "_part_why";
inline constexpr char REMOVED[] = "_removed";
inline constexpr char SHOW_AS[] = "_show_as";
inline constexpr char TRIGGER_ID[] = "_trigger_id";
inline constexpr char SCHEDULE_ID[] = "_schedule_id";
inline constexpr char SCHEDULE_WHY[] = "_schedule_why";
inline constexpr char PHRASE[] = "_phrase";
inline constexpr char WHY[] = "_why";
inline constexpr char CLEARED[] = "_cleared";
inline constexpr char HOLD_MINUTES[] = "_hold_minutes";
inline constexpr char RULE[] = "_rule";
inline constexpr char WINDOW[] = "_window";
inline constexpr char WINDOW_WHY[] = "_window_why";
inline constexpr char NAME[] = "_name";    // the rule's name as it stands on its list
inline constexpr char ADDED[] = "_added";  // hours put the rule on its list
inline constexpr char PART_WHERE[] = "_part_where";  // where a saved part-of-site block works
inline constexpr char HOLD_RELEASED[] = "_hold_released";
inline constexpr char BROWSER_SENT[] = "_browser_sent";
inline constexpr char BROWSER_SOURCE[] = "_browser_source";
inline constexpr char TASK_ID[] = "_task_id";  // the id of a task a change added
// A handler's own verdict: false when it found nothing to change or refused
// the change, with the reason in _why; the read-back then counts the change
// as not landed whatever the configuration shows.
inline constexpr char DONE[] = "_done";
}  // namespace change_keys

// Who handed a list of changes over.  The person confirmed a list from a
// card's Apply, the adaptive review's Apply, the nudge card's chat (which
// asks before anything that loosens a rule) and the activity window's Undo;
// every other source applies at once, so a change that loosens a rule asks
// first.  An unknown source counts as unconfirmed.
namespace change_sources {
inline constexpr char CHAT_CARD[] = "chat";           // the Apply of a chat proposal card
inline constexpr char CHAT_AUTO[] = "chat_auto";      // a chat reply applied at once (auto mode)
inline constexpr char COMPANION_TAB[] = "companion_tab";
inline constexpr char NUDGE_CARD[] = "nudge_card";
inline constexpr char AGENT[] = "agent";
inline constexpr char ADAPTIVE_AUTO[] = "adaptive";   // adaptive tuning in automatic mode
inline constexpr char ADAPTIVE_REVIEW[] = "adaptive_review";
inline constexpr char CHURN_OFFER[] = "churn_offer";
inline constexpr char ACTIVITY_UNDO[] = "activity_undo";
}  // namespace change_sources
bool confirmed_by_person(std::string_view source);

// What one call of the applier did.  `remaining` holds the changes that did
// not run because a change before them failed (the failing one first), so
// a retry sends only those.
struct ApplyResult {
    bool ok = true;        // finished without a change failing
    bool queued = false;   // handed over while another list was being applied; it runs after it
    int total = 0;         // the change records of the list
    int applied = 0;       // the changes that ran (landed or not)
    std::vector<std::string> missed;  // one sentence per change that did not land
    std::string error;     // the sentence told when a change failed
    json remaining = json::array();
};

inline constexpr char kScheduleWholeSitesOnly[] =
    "A schedule can only hold whole sites. Hours on one part of a site go on that rule itself.";
inline constexpr char kHoursReplacedLater[] =
    "One rule holds one set of hours, and a later change in the same reply replaced these.";

// A copy of a change object without its "_" keys (a non-object as it is).
json without_private_keys(const json& change);
// The same over a list of changes (anything but a list gives an empty list).
json incoming_changes(const json& changes);

class ChangeApplier {
public:
    virtual ~ChangeApplier() = default;
    // Applies a list of change objects from a source (change_sources).  A
    // list handed over while another is being applied (a question of that
    // one is open on screen) waits and comes back `queued`.
    virtual ApplyResult apply_ai_changes(const json& changes, const std::string& source) = 0;
    // The same, telling `done` once the list ran (at once, or after a list
    // it waited for).
    virtual void submit_ai_changes(const json& changes, const std::string& source,
                                   std::function<void(const ApplyResult&)> done);
    // Whether the latest finished run had no failing change.
    virtual bool last_ai_apply_ok() const = 0;
    // The sentences of the latest finished run's changes that did not land.
    virtual json last_ai_apply_missed() const = 0;
};

// Keeps every call (the changes already without "_" keys) and applies
// nothing; its runs always finish and nothing is missed.
class RecordingChangeApplier final : public ChangeApplier {
public:
    struct Call {
        json changes;
        std::string source;
    };
    ApplyResult apply_ai_changes(const json& changes, const std::string& source) override;
    bool last_ai_apply_ok() const override { return true; }
    json last_ai_apply_missed() const override { return json::array(); }
    std::vector<Call> calls() const;

private:
    mutable std::mutex mu_;
    std::vector<Call> calls_;
};

}  // namespace orvane
