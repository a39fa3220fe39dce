// The words of the companion window's conversation and of the changes it
// offers: the sentence for a failed turn, the times under a message, the
// quoted line, the line that names one change, the chip after an apply and
// the pause or resume a reply announced without its change.  Pure
// functions; no widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::gui::chat {

// Toasts and questions of the conversation.
inline constexpr char kCopied[] = "Copied \u2713";
inline constexpr char kRegenerateNeedsStore[] = "Regenerate needs the conversation store.";
inline constexpr char kNotInHistory[] = "Couldn't find this message in history.";
inline constexpr char kNoUserBefore[] = "No user message found before this reply - can't regenerate.";
inline constexpr char kRegenerateTitle[] = "Regenerate response?";
inline constexpr char kRegenerateAsk[] =
    "This will discard the %1 message(s) after this one and produce a new reply.  Continue?";

// The failure sentences, each keeping its two blanks after a full stop.
inline constexpr char kErrEmpty[] = "That didn't go through, and the reason isn't clear.  Try again?";
inline constexpr char kErrNoKey[] =
    "Claude can't be reached without an API key.  Open Settings, Account, Anthropic API key to paste yours in, or "
    "pick the 'Get one' link to grab a free one.";
inline constexpr char kErrSignIn[] =
    "Sign in to your Orvane account on the Account tab to activate the companion.  It only takes a moment.";
inline constexpr char kErrBackend[] =
    "Orvane's servers can't be reached right now.  You might be offline, or it's a brief outage on Orvane's end.  "
    "Nothing's lost, so try again in a moment.";
inline constexpr char kErrAuth[] =
    "Your sign-in was rejected.  Check the Account tab and sign in again (or, if you use your own Anthropic key, "
    "double-check it in Settings, Account).";
inline constexpr char kErrOverloaded[] = "Anthropic is overloaded or rate-limiting right now.  Try again in a few seconds.";
inline constexpr char kErrOffline[] = "Anthropic can't be reached right now.  Check your internet connection and try again.";
inline constexpr char kBillingConsole[] = "https://console.anthropic.com/settings/billing";
inline constexpr char kErrOther[] = "That one didn't get through just now.  Mind trying again in a moment?";

// The two fragments of the backend's host that mark it unreachable: its
// first label, and the rest when that still holds a dot (else the whole
// host).  None for an address without a host.
std::vector<std::string> backend_fragments(const std::string& backend_url);
// The sentence shown for a failed turn: the first row of the table whose
// marker the lower-cased failure text contains.
QString humanize_error(const QString& error, const std::string& backend_url);

// "9:05 AM", or with `absolute` "Mon May 3, 9:05 AM", in local time and in
// English whatever the locale; "" for a time that cannot be read.
QString format_timestamp(double ts, bool absolute = false);

// The composer's text after quoting `text` in front of `before`: "> ", the
// first line of the trimmed text (157 characters and "…" beyond 160), two
// line breaks, then `before`.  Empty text: `before` unchanged.
QString quote_into(const QString& text, const QString& before);

// ---------------------------------------------------------------- changes

inline constexpr char kApplyThis[] = "Apply this?";
inline constexpr char kRetryApply[] = "Couldn't apply - tap Apply to retry";
inline constexpr char kDismissed[] = "Dismissed";
inline constexpr char kChipFailed[] = "Couldn't apply - nothing was changed";
inline constexpr char kChipApplied[] = "\u2713 Applied";
inline constexpr char kChipNoneLanded[] = "That didn't land";
inline constexpr char kChipSomeMissed[] = "Applied, except what's below";
inline constexpr char kBreakReason[] = "user requested a break";

// The chip after an apply.
QString applied_chip_text(bool ok, const QStringList& missed, const json& changes);

// The line that names one change on a card or under a chip.
std::string fmt_change(const json& change, const ConfigManager* config = nullptr,
                       const MissionStore* missions = nullptr);

// A value as Python would print it inside a record ('text', True, None).
std::string value_text(const json& v, bool quoted = false);

// A reply that announces a pause or a resume gets the matching change when
// its list has none (nor a hold on a block).
struct Synthesized {
    json changes = json::array();
    bool added = false;  // a pause or resume was appended
};
Synthesized synthesize_pause_actions(const std::string& reply, const json& changes);

// Whether a list must go on a card even in auto mode: one of its changes
// loosens a rule.
bool holds_loosening(const json& changes);

}  // namespace orvane::gui::chat
