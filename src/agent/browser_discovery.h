// How a person comes to know of the browser extension: the store page and
// the browser it opens in, and the one offer made at a fitting moment.
//
// Three surfaces use this and every rule lives here: the picker (which
// browser gets the store page), the single offer capsule (after the program
// has repeatedly failed to see inside a browser) and the standing entry in
// Settings and the first-run setup.
//
// Nothing here reads browsing data: not the declared activity store, not a
// site judgment, never a host name.  From the monitor the ledger learns
// only that one more blind moment happened.  The only usage it reads is the
// per-application foreground time, which stays on this machine.
//
// The offer is made at most once per install, only when the store page is
// known, after at least 5 blind moments (900 s apart at least) spread over
// 2 days or more, while no browser is connected or waiting on the pairing
// card, and never after a refusal or after 5 days on which the moment came
// but something else was in the way.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "monitor/browser_seam.h"
#include "monitor/usage_stats.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {
class PairingDesk;
}

namespace orvane::agent::browser_discovery {

// ------------------------------------------------------------ store page

// The settings key that overrides the built-in store address.
inline constexpr const char* STORE_URL_SETTING = "extension_store_url";
inline constexpr std::size_t MAX_URL_LENGTH = 400;

inline constexpr const char* NO_STORE_PAGE_LINE =
    "The extension is on the Chrome Web Store, but Orvane has no link to its page here. "
    "Search the store for Orvane to add it.";

// The store address this build carries (a build setting; may be empty).
std::string builtin_store_url();
// Puts another built-in address in place for its lifetime (tests: a build
// without one).
class ScopedBuiltinStoreUrl {
public:
    explicit ScopedBuiltinStoreUrl(std::string url);
    ~ScopedBuiltinStoreUrl();
    ScopedBuiltinStoreUrl(const ScopedBuiltinStoreUrl&) = delete;
    ScopedBuiltinStoreUrl& operator=(const ScopedBuiltinStoreUrl&) = delete;

private:
    std::optional<std::string> previous_;
};

// The value trimmed when it is a plain secure web address: text of at most
// 400 characters beginning "https://" (any case), with no whitespace and no
// quote anywhere.  Anything else gives empty text.  Only an address that
// passed here is ever handed to a browser or the system's link handler.
std::string clean_url(const json& value);
// The cleaned override when usable, else the cleaned built-in address,
// else empty.  Read at the moment of use.
std::string store_url(const ConfigManager* config);
bool store_ready(const ConfigManager* config);

// ------------------------------------------------------------- browsers

struct BrowserLabel {
    const char* process;
    const char* label;
    bool takes_the_extension;  // built on Chrome's engine: the Chrome Web Store installs there
};
// Every browser process name with what a person calls it.
const std::vector<BrowserLabel>& BROWSER_LABELS();
// The ten processes where a Chrome Web Store extension can be installed.
const std::vector<std::string>& CHROMIUM_PROCESSES();

// What a person calls that browser: a listed process gives its label;
// otherwise the name without ".exe", underscores as blanks, trimmed, with
// its first letter upper-cased.  A Linux browser name counts as the same
// browser elsewhere ("firefox-esr" is "Firefox").  Empty for a blank name.
std::string label_for(std::string_view process);
// True for the ten Chromium-based processes.
bool takes_the_extension(std::string_view process);

// One browser the person was seen using.
struct SeenBrowser {
    std::string process;  // lower case, ending in ".exe"
    std::string label;
    double seconds = 0;   // foreground seconds over the window
    bool supported() const { return takes_the_extension(process); }
    double hours() const { return seconds / 3600.0; }
    bool operator==(const SeenBrowser&) const = default;
};

inline constexpr int SEEN_DAYS = 14;
inline constexpr double SEEN_MIN_SECONDS = 120.0;
inline constexpr int SEEN_LIMIT = 6;

// Application key to foreground seconds over the last `days` days; may throw.
using AppTotals = std::function<StatsManager::AppSeconds(int days)>;

// The browsers seen in use over the last `days` days, busiest first (equal
// seconds in process-name order), at most `limit`: applications that are
// browsers, with at least 120 s.  Names of the same browser count together.
// Unreadable totals give an empty list.
std::vector<SeenBrowser> seen_browsers(const StatsManager* stats, int days = SEEN_DAYS, int limit = SEEN_LIMIT);
std::vector<SeenBrowser> seen_browsers(const AppTotals& totals, int days = SEEN_DAYS, int limit = SEEN_LIMIT);

// ---------------------------------------------------------------- launch

inline constexpr const char* LAUNCH_CHOSEN = "chosen";    // the chosen browser was started
inline constexpr const char* LAUNCH_DEFAULT = "default";  // the system's usual browser was used
inline constexpr const char* LAUNCH_FAILED = "failed";
inline constexpr const char* LAUNCH_NO_URL = "no_url";    // there is no store page

// The full path of that browser's executable on this machine, or empty.
// Asked of the OS layer in order of certainty: the running processes, the
// system's record of programs by name, the programs it files as browsers,
// then the usual install places.  A name outside the browser set asks
// nothing of the system.
std::string resolve_executable(std::string_view process);

// Opens an address in the person's usual browser; false (with the reason in
// `why`) when it could not.  The interface hands in the program's one link
// opener.
using UsualBrowserOpener = std::function<bool(const std::string& url, std::string* why)>;

// Opens the store page (the cleaned `address`, else store_url): in the
// browser of `process` when one is given and found (started with the page
// as its only argument, detached), else in the usual browser through
// `usual`.  One of the LAUNCH_ results.  GUI thread.
std::string open_store(std::string_view process, const ConfigManager* config, const UsualBrowserOpener& usual,
                       std::string_view address = {});

// ----------------------------------------------------------------- offer

// The ledger: one mapping at state.browser_offer, written whole on every
// change, each change one read-change-write under the configuration's lock.
inline constexpr const char* OFFER_KEY = "browser_offer";
inline constexpr double BLIND_GAP_SECONDS = 900.0;
inline constexpr int BLIND_OCCASIONS = 5;
inline constexpr int BLIND_DAYS = 2;
inline constexpr std::size_t MAX_DAYS_KEPT = 8;
inline constexpr int MAX_ATTEMPTS = BrowserDiscoveryLedger::MAX_ATTEMPTS;

inline constexpr const char* OFFER_CAPSULE =
    "I can see your browser but not what is in it. There is an extension that fixes that, if you want it.";
inline constexpr const char* OFFER_ACTION = "Show me";
inline constexpr const char* OFFER_DISMISS = "No thanks";
inline constexpr const char* DISMISSED_TOAST =
    "Understood. I will not bring it up again. It is in Settings under Agent access if you ever change your mind.";
inline constexpr const char* PICKER_TITLE = "Which browser do you want it in?";
inline constexpr const char* PICKER_BODY =
    "These are the browsers Orvane has watched you use, busiest first. The store page opens in the one you pick, "
    "so you do not have to move it there yourself. That list comes off this PC and never leaves it.";
inline constexpr const char* PICKER_NONE =
    "Orvane has not seen you use a browser yet, so there is none to suggest. The store page opens in whichever "
    "browser this PC opens links with.";
inline constexpr const char* PICKER_UNSUPPORTED =
    "The extension is for Chrome and the browsers built on it, so it cannot go there.";
inline constexpr const char* WHAT_IT_DOES =
    "With it installed Orvane can tell which site your time went to, which means a nudge can name it, and a "
    "browser you use for work stops looking like a browser you are hiding in. It reports the site name and the "
    "minutes. Never the address of a page, never what is on it.";

// The local date of an epoch stamp as an ISO date ("2026-12-17").
std::string local_day(double epoch);

// Readings of the ledger.  An unreadable ledger reads as empty.
bool offered(const ConfigManager& config);
bool dismissed(const ConfigManager& config);
int attempts(const ConfigManager& config);
bool out_of_attempts(const ConfigManager& config);
// Offered, dismissed or out of attempts: nothing offers or counts any more.
bool spent(const ConfigManager& config);
int blind_count(const ConfigManager& config);
// The number of dates held.
int blind_days(const ConfigManager& config);

// `today` defaults to the local date of the clock, `now` to the clock.
bool attempted_today(const ConfigManager& config, std::optional<std::string> today = std::nullopt);
// Counts today as a day the moment came, at most once a day; the count.
int note_attempt(ConfigManager& config, std::optional<std::string> today = std::nullopt);
// Counts one blind moment; repeated calls within 900 s count once.  Whether
// it counted.
bool note_blind(ConfigManager& config, std::optional<double> now = std::nullopt,
                std::optional<std::string> today = std::nullopt);
// The ledger and store part of the gate.
bool ready_to_offer(const ConfigManager& config);
// True when any browser client of the registry `registry` reads has been
// claimed; an unreadable (or missing) registry counts as connected.
bool a_browser_is_connected(ConfigManager& config, const RegistryReader& registry);

// What the gate asks of the pairing desk: whether a request waits on the
// consent card.  Built from the desk (or none), or, in tests, from a probe.
class PairingProbe {
public:
    PairingProbe() = default;
    PairingProbe(std::nullptr_t) {}
    PairingProbe(PairingDesk* desk);
    PairingProbe(const std::shared_ptr<PairingDesk>& desk);
    // `asks` answers whether a request waits; it may throw.
    explicit PairingProbe(std::function<bool()> asks) : asks_(std::move(asks)) {}
    // False without a desk; true when asked and a request waits, and when
    // the desk cannot be read.
    bool pending() const;

private:
    std::function<bool()> asks_;
};

bool pairing_is_pending(const PairingProbe& desk);
// The whole gate: ready, no browser connected, no pairing waiting.
bool may_offer_now(ConfigManager& config, const RegistryReader& registry, const PairingProbe& desk = {});
// Spends the one offer (when the capsule is drawn, never when answered).
void mark_offered(ConfigManager& config, std::optional<double> now = std::nullopt);
// Records the refusal, forever; also marks it offered when it was not.
void dismiss(ConfigManager& config);
// Empties the ledger (the developer section only).
void reset_offer(ConfigManager& config);
// {store_ready, store_url, blind_count, blind_days, needs_count, needs_days,
// offered, dismissed, attempts, max_attempts, connected, pairing_pending,
// would_offer}, for the developer section.
json offer_state(ConfigManager& config, const RegistryReader& registry, const PairingProbe& desk = {});
// One sentence on what holds the offer back.
std::string why_not(ConfigManager& config, const RegistryReader& registry, const PairingProbe& desk = {});

// The monitor's ledger over these rules, on the program's clock, asking
// `registry` whether a browser is connected.
std::shared_ptr<BrowserDiscoveryLedger> make_ledger(RegistryReader registry);

}  // namespace orvane::agent::browser_discovery
