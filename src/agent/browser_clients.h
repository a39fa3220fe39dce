// The browser side of the local client registry: each browser the extension
// runs in is a client of its own, with one token, one grant, one activity
// source no other client shares and one display name.  Everything a browser
// says about itself arrives over a socket and is untrusted: it is accepted
// whole or refused whole, never trimmed down to something else.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "agent/client_registry.h"
#include "core/json.h"

namespace orvane {
class ConfigManager;
class LocalClientRegistry;
struct BrowserServices;
}

namespace orvane::agent {

class DeclaredActivityStore;

// The product's browser extension: its current store origin and the two
// earlier ones.  A client of kind "extension" pinned to one of them is a browser.
inline constexpr const char* EXTENSION_ORIGIN = "chrome-extension://hjkdlmbfgpceoanbmiepgkdhnalpcfon";
inline constexpr std::array<const char*, 2> PREVIOUS_EXTENSION_ORIGINS{
    "chrome-extension://nbcaikmolfkepiedpjlmgaophdbhcgok",
    "chrome-extension://fohgbpjcmeeklaojdnhikbgdmlpacnep",
};
// The extension version this build expects.
inline constexpr const char* EXTENSION_VERSION = "0.8.0";

inline constexpr const char* PENDING_BROWSER_NAME = "Waiting for a browser";
inline constexpr const char* UNKNOWN_BROWSER_NAME = "An unnamed browser";
inline constexpr const char* UNKNOWN_BROWSER_SOURCE = "browser";
inline constexpr const char* VERSION_UNKNOWN = "";

inline constexpr std::size_t MAX_BROWSER_NAME = 40;
inline constexpr std::size_t MIN_INSTALL_ID = 8;
inline constexpr std::size_t MAX_INSTALL_ID = 64;
inline constexpr std::size_t MAX_VERSION = 24;
inline constexpr std::size_t MAX_SOURCE_SLUG = 32;
// Stamps that come with every request are written at most this often.
inline constexpr double BROWSER_STAMP_SECONDS = 60;

// Keys of `extra` the browser operations write.
inline constexpr const char* EXTRA_INSTALL_ID = "install_id";
inline constexpr const char* EXTRA_BROWSER = "browser";
inline constexpr const char* EXTRA_CLAIMED_AT = "claimed_at";
inline constexpr const char* EXTRA_SOURCE = "source";
inline constexpr const char* EXTRA_CUSTOM_NAME = "custom_name";
inline constexpr const char* EXTRA_CHARACTER = "character";
inline constexpr const char* EXTRA_EXT_VERSION = "ext_version";
inline constexpr const char* EXTRA_LAST_REPORT = "last_report_at";
inline constexpr const char* EXTRA_LAST_COLLECT = "last_collect_at";
inline constexpr const char* EXTRA_BROWSER_STATE = "browser_state";
inline constexpr const char* EXTRA_GRANTED_VERSION = "granted_version";

// Each answers the cleaned text, or empty text when refused.
std::string clean_browser_name(std::string_view raw);
std::string clean_install_id(std::string_view raw);
std::string clean_version(std::string_view raw);

// "current", "behind", "ahead", or empty text when the reported version is
// refused or missing.  An empty `expected` means EXTENSION_VERSION.
std::string version_state(std::string_view reported, std::string_view expected = {});

// The only shape in which a browser's report about its own switches is
// kept: five flags, two words from fixed lists and one positive time.
json clean_browser_state(const json& raw);

// "Opera GX" -> "opera_gx"; "browser" when nothing is left.
std::string source_slug(std::string_view name);
// "Orvane for Chrome", or "Orvane in an unnamed browser".
std::string browser_client_name(std::string_view browser);

bool is_browser_client(const LocalClient& client);

// The registry of that configuration as the monitor reads it (its own
// client record in the monitor's namespace).
std::shared_ptr<orvane::LocalClientRegistry> monitor_registry(ConfigManager& config);

// The agent area's registry, site focus (over `declared_activity`, which
// outlives them; none: no report ever arrived) and the extension offer's
// ledger: the browser services the program makes once and hands on.
orvane::BrowserServices make_browser_services(const DeclaredActivityStore* declared_activity);

}  // namespace orvane::agent
