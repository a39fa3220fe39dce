// The filtering DNS resolver, the deciding half: which free public filtering
// resolvers there are, which block categories each really covers, which one
// to suggest, the plan to turn the filter on or off, and the texts the page
// shows.  Nothing here touches the system; dns_apply.h carries a plan out.
//
// Only one set of servers can be in force on a machine, so one filter is on
// at a time; the categories it does not cover stay on their named shortlist.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "oslayer/dns.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::dns_filter {

struct Filter {
    const char* key;
    const char* label;
    std::array<const char*, 2> ipv4;
    std::array<const char*, 2> ipv6;
    const char* covers;  // the block category it covers
    const char* says;    // its description
};

inline constexpr std::array<Filter, 4> FILTERS{{
    {"cloudflare_family", "Cloudflare for Families", {"1.1.1.3", "1.0.0.3"},
     {"2606:4700:4700::1113", "2606:4700:4700::1003"}, "adult",
     "Blocks adult content and known malware. Run by Cloudflare, free, no account."},
    {"cleanbrowsing_adult", "CleanBrowsing, adult filter", {"185.228.168.10", "185.228.169.11"},
     {"2a0d:2a00:1::1", "2a0d:2a00:2::1"}, "adult",
     "Blocks adult content and proxy sites people use to get around a filter. Run by CleanBrowsing, free, no "
     "account."},
    {"controld_family", "Control D, family friendly", {"76.76.2.4", "76.76.10.4"}, {"2606:1a40::4", "2606:1a40:1::4"},
     "adult", "Blocks adult content and harmful sites. Run by Control D, free, no account, no query logs."},
    {"controld_social", "Control D, social media", {"76.76.2.3", "76.76.10.3"}, {"2606:1a40::3", "2606:1a40:1::3"},
     "social_media",
     "Blocks social media platforms, far more of them than the named shortlist. Run by Control D, free, no "
     "account."},
}};
inline constexpr const char* DEFAULT_FILTER = "cloudflare_family";

inline constexpr const char* ONE_RESOLVER =
    "This computer can use one filtering service at a time, so pick the one that matters most. The categories it "
    "does not cover fall back to their named shortlist, which is better than nothing and is not a filter.";

inline constexpr const char* HOW_TO_UNDO_WINDOWS =
    "Turn off the DNS filter on Apps and Sites and Orvane puts your previous DNS back. If Orvane is ever gone "
    "before you do that: open Windows Settings, Network and internet, then Wi-Fi or Ethernet. If it says the DNS "
    "settings for all networks have been set, click Change DNS settings for all Wi-Fi networks and choose "
    "Automatic. Otherwise open Hardware properties, click Edit next to DNS server assignment, and choose Automatic.";
inline constexpr const char* HOW_TO_UNDO_LINUX =
    "Turn off the DNS filter on Apps and Sites and Orvane puts your previous DNS back. If Orvane is ever gone "
    "before you do that: open Settings, Network, then the gear next to your Wired or Wi-Fi connection. On its IPv4 "
    "page, empty the DNS box and switch Automatic DNS back on. In a terminal the same is: nmcli connection modify "
    "followed by the connection's name and ipv4.dns \"\" ipv4.ignore-auto-dns no, then nmcli connection up with "
    "that name.";

inline constexpr const char* BYPASSED =
    "Your browser is set to use its own secure DNS, so it will not see this filter. Turn off Secure DNS in the "
    "browser's settings for the filter to reach it.";

struct Plan {
    std::string action = "none";  // "apply", "restore" or "none"
    std::vector<std::string> servers;
    std::vector<std::string> interfaces;
    std::map<std::string, std::vector<std::string>> previous;
    std::string why;
};

// The known filter with this key, or nothing.
const Filter* find(const std::string& choice);
// Whether some filter covers the category: the one place that decides which
// category toggles may offer a filter.
bool supports(const std::string& category);
std::vector<std::string> choices_for(const std::string& category);
// The filter's IPv4 pair (or IPv6 pair); an unknown choice gives the default's.
std::vector<std::string> servers_for(const std::string& choice, bool ipv6 = false);
std::string label_of(const std::string& choice);
// The description, or empty text for an unknown choice.
std::string describe(const std::string& choice);
std::vector<std::string> caveats();
// The way back without the program, in this system's words.
std::string how_to_undo();
// dns_filter.enabled; a failed read is false.
bool is_on(const ConfigManager& config);
// dns_filter.choice when it is a known key, else the default.
std::string chosen(const ConfigManager& config);
// (enabled categories the filter covers, those it does not); empty entries dropped, order kept.
std::pair<std::vector<std::string>, std::vector<std::string>> covered_by(const std::string& choice,
                                                                         const std::vector<std::string>& enabled);
std::string best_choice(const std::vector<std::string>& enabled);
// The way back as recorded (dns_filter.previous): adapter name to its addresses.
std::map<std::string, std::vector<std::string>> recorded(const ConfigManager& config);
// Turning the filter on, given what each adapter is set to now (reading order).
Plan plan_apply(const ConfigManager& config, const std::vector<os::DnsAdapter>& current);
Plan plan_restore(const ConfigManager& config);
// The bypass sentence when the browser's secure DNS is on, else empty text.
std::string looks_bypassed(std::optional<bool> secure_dns_on);

}  // namespace orvane::dns_filter
