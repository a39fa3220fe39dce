// Which site the browser in front is on, what the person's own lists say
// about it, which browser gets the next browser nudge, and when a site has
// taken enough of today to be mentioned.  Every decision that reads a host
// name out of the declared activity store is made here, and every sentence
// that names a site is composed here.
//
// Browsing data stays on this computer: a judgment's `reason` is one of a
// few fixed sentences and is the only text of it that may reach a log line,
// an activity event or a prompt; `detail` and the notice sentence name the
// site and are for display on this machine (or the extension on loopback)
// alone.  Nothing here logs, and nothing here is written to disk: the idle
// credits and notice stamps live per local date and go at restart.
//
// Threads: the monitor thread calls note_idle, read, due_focus,
// compose_notice and route_source; the GUI thread calls routing_snapshot.
// One re-entrant lock guards the registered store and the tallies, held
// only for tally steps, never while the store is queried or a host judged.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "monitor/browser_seam.h"

namespace orvane {
class ConfigManager;
class ProfileStore;
}  // namespace orvane

namespace orvane::agent {

class DeclaredActivityStore;
struct CurrentClaim;

namespace browser_focus {

inline constexpr const char* BROWSER_SOURCE = "chrome";
inline constexpr const char* SITE_KIND = "site";
// A claim of what is in front right now counts this long (a little more
// than the extension's five-minute report rhythm).
inline constexpr double FRESH_SECONDS = 330.0;
inline constexpr int DEFAULT_NOTICE_MINUTES = 20;
inline constexpr double NOTICE_THROTTLE_SECONDS = 3600.0;
inline constexpr std::size_t MAX_TRACKED_KEYS = 400;
inline constexpr double MAX_IDLE_CREDIT = 43200.0;
inline constexpr std::size_t NOTICE_MAX_CHARS = 240;
inline constexpr std::size_t MAX_OBSERVATION_CHARS = 96;

inline constexpr const char* REASON_ON_MISSION = "the browser is on a site your own lists call work";
inline constexpr const char* REASON_OFF_MISSION = "the browser is on a site you asked me to watch";
inline constexpr const char* REASON_UNKNOWN = "the browser is on a site I have no rule for";

inline constexpr const char* NOT_REPORTING = "the browser extension is not reporting";
inline constexpr const char* NEVER_REPORTED = "no browsing report has ever arrived";
inline constexpr const char* NOT_RECENTLY = "the extension has not reported recently";
inline constexpr const char* NOTHING_USABLE = "the extension reported nothing usable";

using Characters = std::map<std::string, std::string>;

// Forgets every tally.
void reset();

// "HTTPS://www.Example.org/a?b" -> "example.org"; a port stays.
std::string normalize_host(std::string_view text);
// Equal, a suffix on a label boundary, or (for a dotless pattern) one
// whole label of the host.
bool host_matches(std::string_view pattern, std::string_view host);

struct Judgment {
    std::string verdict;  // on_mission, off_mission or unknown
    std::string matched;  // the person's pattern as stored, trimmed
};
// What the person's own lists say: taught entries, then blocked ones, then
// allowed ones, as the classifier orders them for applications.
Judgment judge(std::string_view host, const ConfigManager* config, const json& mission, const ProfileStore* profiles);

// The cleaned character of that browser source; empty without an entry.
std::string character_for(const std::string& source, const Characters* characters);

// Where to look: a store (none: every read says no report arrived), the
// moment (0: the clock's now) and the browsers' characters.
struct Where {
    const DeclaredActivityStore* store = nullptr;
    double now = 0;
    const Characters* characters = nullptr;
};

std::optional<CurrentClaim> current_claim(const DeclaredActivityStore* store, double now = 0);
std::string route_source(const DeclaredActivityStore* store, double now = 0,
                         const std::string& fallback = BROWSER_SOURCE);
// {chosen, fresh_seconds, rows}; each row {source, in_front, claim_age,
// last_report_age, seconds_today, chosen}.  No host names.
json routing_snapshot(const DeclaredActivityStore* store, double now = 0,
                      const std::string& fallback = BROWSER_SOURCE);

BrowserFocus read(const ConfigManager* config, const json& mission, const ProfileStore* profiles, const Where& where);

// Banks idle time against the site in front while a browser is in front;
// answers the seconds banked by this call.
double note_idle(std::string_view app, double idle_seconds, double threshold, const Where& where);
// The credit banked for that host on that local date (empty: today).
double idle_discount(const std::string& host, const std::string& date = {});
// Every credit {date, hostname, seconds}, largest first (a developer view).
json discount_summary();

std::string clean_observation(std::string_view text);
std::string compose_notice(const BrowserFocus& focus, const std::string& goal, const std::string& observation,
                           const std::string& task_in_hand);
// Minutes a site gets before it is mentioned; 0 switches notices off.
int notice_minutes(const ConfigManager* config);
// The focus a notice is due for now, or nothing.  `mark` stamps the
// site's hour at the moment of the answer.
std::optional<BrowserFocus> due_focus(const ConfigManager* config, const json& mission, const ProfileStore* profiles,
                                      const Where& where, bool mark = true);
std::string due_notice(const ConfigManager* config, const json& mission, const ProfileStore* profiles,
                       const Where& where, const std::string& goal, const std::string& observation);

// The monitor's focus layer over `store` (none: no report ever arrived),
// which outlives the layer's every read.
std::shared_ptr<BrowserFocusLayer> make_layer(const DeclaredActivityStore* store);

}  // namespace browser_focus
}  // namespace orvane::agent
