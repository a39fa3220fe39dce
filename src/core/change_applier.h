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

#include <mutex>
#include <string>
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
}  // namespace change_keys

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
    // Applies a list of change objects from a source ("chat", "adaptive", ...).
    virtual void apply_ai_changes(const json& changes, const std::string& source) = 0;
    // Whether the last run finished without raising.
    virtual bool last_ai_apply_ok() const = 0;
    // The changes of the last run that did not land.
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
    void apply_ai_changes(const json& changes, const std::string& source) override;
    bool last_ai_apply_ok() const override { return true; }
    json last_ai_apply_missed() const override { return json::array(); }
    std::vector<Call> calls() const;

private:
    mutable std::mutex mu_;
    std::vector<Call> calls_;
};

// The applier in use (the recording stand-in until one is installed).
ChangeApplier& change_applier();
// Installs an applier (nullptr: back to the stand-in).  The caller keeps it
// alive while installed.
void set_change_applier(ChangeApplier* applier);

}  // namespace orvane
