// The person's yes to sync, and every sentence that says where their data
// is kept.
//
// The consent record (state.sync_consent_at / _version / _kinds) carries a
// scope: the kinds that yes covered.  Nothing outside it may be pushed,
// pulled or applied; a record written before scopes existed means brain
// dump and notes.  Plain functions and fixed texts: no widgets, no network,
// no logging.  Every function takes the configuration and never throws: a
// failing read counts as no value and a failing write is ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::sync {

struct PurgeResult;

inline constexpr const char* CONSENT_AT_KEY = "sync_consent_at";
inline constexpr const char* CONSENT_VERSION_KEY = "sync_consent_version";
inline constexpr const char* CONSENT_KINDS_KEY = "sync_consent_kinds";

// Every kind this build can sync, in the order every list here comes in.
inline const std::vector<std::string>& sync_scope() {
    static const std::vector<std::string> s = {"brain_dump", "note", "mission", "task",
                                               "goal",       "reminder", "learning_card", "timer"};
    return s;
}
// What a yes given before scopes existed covered.
inline const std::vector<std::string>& legacy_scope() {
    static const std::vector<std::string> s = {"brain_dump", "note"};
    return s;
}
// The words a kind is called by in the texts ("" for an unknown kind).
std::string kind_label(const std::string& kind);

struct ConsentRecord {
    double at = 0.0;
    std::string version;
    std::vector<std::string> kinds;
};

// A list of kinds as stored or given, cleaned: a single text counts as a
// list of one; anything else unusable gives nothing; only the kinds of the
// scope, in its order.
std::vector<std::string> clean_kinds(const json& kinds);
std::vector<std::string> clean_kinds(const std::vector<std::string>& kinds);

ConsentRecord consent_record(const ConfigManager& config);
bool has_consent(const ConfigManager& config);
// The only kinds a cycle may push or pull.
std::vector<std::string> consented_kinds(const ConfigManager& config);
// Kinds this build syncs that the recorded yes does not cover (none while
// there is no yes at all).
std::vector<std::string> pending_kinds(const ConfigManager& config);
bool scope_is_stale(const ConfigManager& config);

// Writes the record: at = now (the current time unless given), version
// (the program's unless given), kinds = the whole scope unless given.
ConsentRecord record_consent(ConfigManager& config, std::optional<std::string> version = std::nullopt,
                             std::optional<double> now = std::nullopt,
                             std::optional<std::vector<std::string>> kinds = std::nullopt);
// The same, then both cursors back to 0: the newly allowed kinds hold
// records older than the push mark and the pull cursor already stepped over
// the other device's records of them.
ConsentRecord accept_wider_scope(ConfigManager& config, std::optional<std::string> version = std::nullopt,
                                 std::optional<double> now = std::nullopt,
                                 std::optional<std::vector<std::string>> kinds = std::nullopt);
void clear_consent(ConfigManager& config);

// The kinds' labels in plain words: "nothing", one label, or "a, b and c".
std::string describe_kinds(const std::vector<std::string>& kinds);
// The line under the sync switch; empty without a yes.
std::string consent_line(const ConfigManager& config);
// The developer section's view of the record.
std::string consent_summary(const ConfigManager& config);
std::string purge_done_message(long long deleted);
std::string purge_failed_message(const PurgeResult& result);
// The paragraph above the switch; `kinds` is the consented scope (the whole
// scope when not given).
std::string sync_section_copy(bool sync_on, std::optional<std::vector<std::string>> kinds = std::nullopt);
// The local-first paragraph of the privacy panel (HTML).
std::string local_data_copy(bool sync_on, std::optional<std::vector<std::string>> kinds = std::nullopt);

// Dates of the texts, in English whatever the locale: "%d %b %Y at %H:%M"
// and "%Y-%m-%d %H:%M:%S" of the local time.
std::string consent_date(double at);
std::string consent_timestamp(double at);

// The sheets' texts.
inline constexpr const char* CONSENT_TITLE = "Before anything syncs";
inline constexpr const char* CONSENT_HEADLINE = "Sync is off until you say yes.";
inline constexpr const char* CONSENT_ACCEPT_LABEL = "Yes, sync my work";
inline constexpr const char* CONSENT_DECLINE_LABEL = "Not now";
inline constexpr const char* RECONSENT_TITLE = "Sync now covers more";
inline constexpr const char* RECONSENT_HEADLINE = "This needs your yes again.";
inline constexpr const char* RECONSENT_ACCEPT_LABEL = "Yes, sync all of it";
inline constexpr const char* RECONSENT_DECLINE_LABEL = "Keep syncing just my brain dump and notes";
inline constexpr const char* OFF_PURGE_TITLE = "Delete the copy on the server too?";
inline constexpr const char* PURGE_TITLE = "Delete my synced data?";

inline constexpr const char* CONSENT_BODY_HTML =
    "<p><b>What gets uploaded:</b><br>Your brain dump captures and your notes, including everything written inside "
    "them. Your daily missions: the goal you set, your why, your energy rating, and the distraction rules you chose "
    "for that day. Your tasks, including whether each one is done. Your goals and their notes. Your reminders: their "
    "text, their times, and whether they have fired. Your learning flashcards: both sides of each card, the deck "
    "name and the review schedule. Your timers: what kind, when it started, how long it runs, and whether it was "
    "paused, finished or stopped, so a timer you start on your phone shows here and the other way round. Deleting "
    "any of it uploads a note of the deletion, so your other devices delete it too.</p>"
    "<p><b>What never goes up:</b><br>Your activity history, window titles and focus statistics, including what "
    "nudges said. Everything Orvane noticed about you stays on this computer. Your task log, the record of every "
    "task you have written and what became of it: your tasks go up, the log stays here. Screenshots, ever. Your "
    "settings, because they describe this computer: your microphone, your monitors, your hotkeys, and blocking that "
    "needs admin rights here. Your chat with the companion, including anything you typed back to a nudge. The audio "
    "attached to flashcards.</p>"
    "<p><b>Where it goes:</b> to Orvane's own server, which runs on Cloudflare in the United States, stored under "
    "your account so your other signed-in devices can pull it down.</p>"
    "<p>If you edit the same thing on two devices while you are offline, the older version is kept as a clearly "
    "labelled copy instead of being thrown away. You may see something titled \"(conflict copy)\". That is Orvane "
    "refusing to lose your words.</p>"
    "<p>It is off by default, you can switch it off at any time, and turning it off can delete the uploaded copy "
    "too.</p>";

inline constexpr const char* RECONSENT_BODY_HTML =
    "<p>You already said yes to syncing your brain dump and your notes. This version can also sync your daily "
    "missions, your tasks, your goals, your reminders, your learning flashcards and your timers, so a Pomodoro you "
    "start on your phone runs here too. None of that has been uploaded yet, and none of it will be until you say "
    "so.</p><p>What never goes up has not changed: your activity history, your task log, screenshots, your settings "
    "and your chats with the companion stay on this computer.</p>";

inline constexpr const char* OFF_PURGE_BODY_HTML =
    "Sync is off now, so nothing new will be uploaded.<br><br>Do you also want to delete everything sync already "
    "put on Orvane's server?<br><br><b>Nothing on this computer is touched either way.</b> This only clears the "
    "uploaded copy.";

inline constexpr const char* PURGE_BODY_HTML =
    "This deletes everything sync has uploaded to Orvane's server. It cannot be undone.<br><br><b>Nothing on this "
    "computer is touched.</b> Everything you can see in the app stays exactly where it is. This only clears the "
    "uploaded copy, so your other devices stop receiving it.<br><br>If sync is still on, anything you write or "
    "change after this uploads again. Switch sync off first if you want it to stay gone.";

}  // namespace orvane::sync
