// Failures in the program's own calm voice: friendly_error turns the raw
// text of a failure (file, disk, network, model service) into a message
// that says what happened and what to do, never a raw exception with file
// paths.  (What every surface says when no model is set up is
// ai/model_setup.h's.)
//
// A pure text function, safe on any thread.
#pragma once

#include <QString>
#include <exception>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui {

inline constexpr char kSignInSentence[] = "Sign in to Orvane to activate your companion. (The Account tab)";
// The servers' outage for a box that is not the companion's (signing in,
// feedback): nothing there pauses a nudge.
inline constexpr char kServersOutage[] =
    "Orvane's servers can't be reached right now.  You might be offline, or it's a brief outage on Orvane's end.  "
    "Nothing you've done is lost.";
inline constexpr char kBillingConsoleUrl[] = "https://console.anthropic.com/settings/billing";

// `context` is a short verb for what the person was doing ("save",
// "export", "open", "load", "delete"; empty for none).  The first matching
// row of the trigger table wins; without one, the context's fallback, with
// the raw text in parentheses when it is one short line that holds no
// traceback.  The outage row says the nudges are paused only with the
// configuration of a companion that reaches its model through the servers
// (hosted); without a configuration it says nothing of nudges.  Status and error codes match only as whole tokens, so a path
// that holds 401 is not a sign-in problem.  The outage row's host words come
// from the hosted backend address of `config` (the built-in one without).
QString friendly_error(const QString& raw, const QString& context = {}, const ConfigManager* config = nullptr);
QString friendly_error(const std::exception& failure, const QString& context = {},
                       const ConfigManager* config = nullptr);

}  // namespace orvane::gui
