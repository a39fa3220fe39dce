// What the monitor uses of the local integrations: the client registry, the
// browser focus layer fed by the browser extension, the discovery ledger
// and the browser nudge queue.  The agent area implements these; until it
// does, the defaults here report no browsers and no sites.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;
class ProfileStore;

inline constexpr const char* VERSION_CURRENT = "current";
inline constexpr const char* VERSION_BEHIND = "behind";
inline constexpr const char* VERSION_AHEAD = "ahead";
// The oldest extension version that can keep a browser off part of a site.
inline constexpr const char* PART_BLOCK_MIN_VERSION = "0.8.0";

// One registered copy of the browser extension.
struct LocalClient {
    bool claimed = false;
    bool enabled = true;
    std::string browser;
    std::string extension_version;
};

class LocalClientRegistry {
public:
    virtual ~LocalClientRegistry() = default;
    // Activity source -> the character chosen for that browser.
    virtual std::map<std::string, std::string> browser_characters() = 0;
    virtual std::vector<LocalClient> browser_clients() = 0;
};

// "current", "behind", "ahead" or empty text (not known).  A version is one
// to four dot-separated numbers of one to five digits, at most 24
// characters; missing numbers count as 0.  An empty `expected` knows nothing
// to compare with, so it gives empty text too.
std::string version_state(const std::string& reported, const std::string& expected);

// What the extension reports about the browser in front.
struct BrowserFocus {
    bool known = false;
    std::string hostname;
    std::string verdict;  // from the person's own lists
    std::string lean;     // the verdict, else the browser's character
    std::string reason;   // never names the site
    std::string detail;   // names the site and its minutes
    bool on_mission = false;
    bool leans_on_mission = false;
    bool leans_off_mission = false;
    bool off_mission = false;    // from the lists alone
    bool by_character = false;   // the lists were silent and the character decided
    double seconds_today = 0;    // today's reported seconds less the idle credit
    double idle_discounted = 0;  // the idle credit actually taken off
    std::string unknown_because;  // why `known` is false
    std::string matched;          // the person's pattern that decided the verdict
    std::string character;        // the claiming browser's: "", "work" or "personal"

    // Whole minutes of seconds_today (the fraction dropped).
    int minutes() const { return seconds_today > 0 ? static_cast<int>(seconds_today / 60.0) : 0; }
};

class BrowserFocusLayer {
public:
    virtual ~BrowserFocusLayer() = default;
    virtual BrowserFocus read(ConfigManager& config, const json& mission, const ProfileStore* profiles,
                              const std::map<std::string, std::string>& characters) = 0;
    // Banks idle seconds against the current site; answers the seconds banked now.
    virtual double note_idle(const std::string& app, double idle_seconds, double threshold) = 0;
    virtual std::optional<BrowserFocus> due_focus(ConfigManager& config, const json& mission,
                                                  const ProfileStore* profiles, double now,
                                                  const std::map<std::string, std::string>& characters) = 0;
    virtual std::string compose_notice(const BrowserFocus& focus, const std::string& goal,
                                       const std::string& description, const std::string& task_in_hand) = 0;
    virtual std::string route_source() = 0;
    // {chosen, fresh_seconds, rows}; may throw on an unreadable store.
    virtual json routing_snapshot(double now) = 0;
};

// The extension offer's ledger under state.browser_offer.
class BrowserDiscoveryLedger {
public:
    static constexpr int MAX_ATTEMPTS = 5;
    virtual ~BrowserDiscoveryLedger() = default;
    virtual bool note_blind(ConfigManager& config) = 0;
    virtual bool ready_to_offer(ConfigManager& config) = 0;
    virtual bool a_browser_is_connected(ConfigManager& config) = 0;
    virtual bool attempted_today(ConfigManager& config) = 0;
    virtual int note_attempt(ConfigManager& config) = 0;
};

class BrowserNudgeStore {
public:
    virtual ~BrowserNudgeStore() = default;
    // The queued item ({id: "bn_" + 8 hex, ...}) or nothing for empty text.
    virtual std::optional<json> enqueue(const std::string& text, const std::string& source) = 0;
};

// The registry of one configuration; may throw (callers then treat it as
// having no browsers) or answer null.
using RegistryReader = std::function<std::shared_ptr<LocalClientRegistry>(ConfigManager&)>;

// The browser services of the program: the agent area makes them once at
// start-up and the program hands them by reference to whatever reads the
// browsers (the monitor keeps its own copy).  The defaults know no browser,
// no site and no offer.
struct BrowserServices {
    RegistryReader get_registry;
    std::shared_ptr<BrowserFocusLayer> focus;
    std::shared_ptr<BrowserDiscoveryLedger> ledger;

    template <class Census>
    void describe(Census& c) const {
        c.required("get_registry", get_registry);
        c.required("focus", focus);
        c.required("ledger", ledger);
    }
};
// `services` with every member filled (the defaults where unset).
BrowserServices with_defaults(BrowserServices services);
// The defaults, for a part that was handed no services (a bare window in a
// test, a page built on its own).  Never changes.
const BrowserServices& no_browsers();

}  // namespace orvane
