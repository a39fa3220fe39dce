// Why a nudge may not be reaching a browser: for one connected browser, an
// ordered chain of checks from the connection itself to what the extension
// last drew on a page.  Each line states a fact and what that fact means,
// so reading it needs no knowledge of healthy values; the first line that
// breaks names the problem.  Settings shows one card per browser and copies
// the whole thing as plain text for a support e-mail.
//
// Only the client records, the configuration and the nudge queue's hold
// state are read: never browsing data, never a token, and the report leaves
// out the extension's install id, so no host name, address or code can
// appear in anything built here.  GUI thread only; writes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {
struct LocalClient;
}

namespace orvane::agent::browser_diagnostics {

inline constexpr const char* LEVEL_OK = "ok";
inline constexpr const char* LEVEL_WATCH = "watch";  // worth knowing, not a fault
inline constexpr const char* LEVEL_BREAK = "break";  // this link stops the chain

// A report or a collection older than this counts as stale.
inline constexpr double STALE_SECONDS = 600;

struct Line {
    std::string level;
    std::string label;
    std::string fact;
    std::string consequence;
};

// An age in words against `now`: "never" for 0, a negative stamp or one
// that is not a number; "just now", "3 min ago", "1 hour ago", "5 hours
// ago", "yesterday", "4 days ago".
std::string ago(double stamp, double now);

// The chain for one browser client: nine lines for a browser that has
// used its code, two for a slot no browser has taken.  `now` 0 is the
// current time.  A missing configuration means nothing holding and no
// shape to compare with.
std::vector<Line> chain(ConfigManager* config, const LocalClient& client, double now = 0);
// The first line at break level, or nothing when the chain holds.
std::optional<Line> first_break(const std::vector<Line>& lines);
// The sentence at the top of the browser's card.
std::string headline(const LocalClient& client, const std::vector<Line>& lines);
// The whole report, lines joined with a line feed.
std::string report_text(ConfigManager* config, const std::vector<LocalClient>& clients, double now = 0);

}  // namespace orvane::agent::browser_diagnostics
