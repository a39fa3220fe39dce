// The filtering DNS resolver, the carrying-out half: reads what each
// connected physical adapter is set to, records that before anything
// changes, switches the adapters through the OS layer, checks that names
// still resolve and puts everything back the moment they do not.  Also
// whether the machine still agrees with the switch, and a read-only preview.
//
// Rules that hold whoever calls: nothing is attempted without the right to
// change the adapters; the way back is written to config.json and confirmed
// on disk before the first change; a change after which names stop
// resolving is undone at once.  No entry point fails its caller, and no
// text shown or stored carries an IPv4 address the system reported.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "oslayer/dns.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::dns_apply {

inline constexpr const char* NEED_ADMIN =
    "Orvane needs to be running as administrator to change this computer's DNS, so it has not been touched. "
    "Restart Orvane as administrator and try again.";
inline constexpr const char* MANAGED =
    "This computer is joined to a work or school network, which uses its own DNS to find internal sites. If that "
    "were changed, your company's own pages could stop loading and nothing would point at Orvane as the reason. It "
    "has been left alone. Everything else Orvane blocks still works.";
inline constexpr const char* NOT_READ = "Your current DNS settings could not be read, so nothing was changed. ";
inline constexpr const char* NOT_SAID_WINDOWS = "Windows did not say why.";
inline constexpr const char* NOT_SAID_LINUX = "NetworkManager did not say why.";
inline constexpr const char* NO_SENSE_WINDOWS =
    "What Windows reported about your network adapters could not be made sense of, so nothing was changed.";
inline constexpr const char* NO_SENSE_LINUX =
    "What NetworkManager reported about your network adapters could not be made sense of, so nothing was changed.";
inline constexpr const char* NO_ADAPTER = "No connected network adapter was found to change, so nothing is filtered.";
inline constexpr const char* ALREADY_ON = "Every connected adapter is already using the filter.";
inline constexpr const char* NO_RECORD =
    "A record of your current DNS could not be saved, so it was not changed. Without that record it could not be "
    "put back for you.";
inline constexpr const char* CHANGE_FAILED =
    "The DNS on one of your adapters could not be changed, so everything was put back the way it was. ";
inline constexpr const char* NONE_CHANGED = "No adapter was found to change, so nothing is filtered.";
inline constexpr const char* LOOKUPS_FAILED =
    "Name lookups stopped working with the filter on, so your previous DNS was put straight back. Nothing is "
    "filtered right now, and your connection should be fine.";
inline constexpr const char* NOTHING_RECORDED = "Nothing was recorded to put back, so your DNS was left alone.";
inline constexpr const char* OLD_NOT_ANSWERING =
    "The filter is off. Your old DNS was not answering, so those adapters were set to get DNS automatically, which "
    "is the safe setting.";
inline constexpr const char* IN_PART_WINDOWS =
    "The filter is off, but not every adapter could be put back. Windows Settings, Network, then Edit DNS settings "
    "will let you set the rest to Automatic.";
inline constexpr const char* IN_PART_LINUX =
    "The filter is off, but not every adapter could be put back. Settings, Network, then the gear next to each "
    "connection will let you set the rest to Automatic DNS, or nmcli connection modify with ipv4.dns \"\" and "
    "ipv4.ignore-auto-dns no.";
inline constexpr const char* RESTORED = "The filter is off and your previous DNS is back.";
inline constexpr const char* RESTORED_UNCHECKED =
    "The filter is off and your previous DNS is back, but no names could be looked up just now to check it.";
inline constexpr const char* STATUS_NOT_READ =
    "Your DNS settings could not be checked just now, so there is no telling whether the filter is really on.";
inline constexpr const char* STATUS_NO_ADAPTER =
    "No connected network adapter can be seen, so nothing is being filtered right now.";

// The well-known public name the lookup check resolves.
inline constexpr const char* LOOKUP_HOST = "example.com";
inline constexpr int LOOKUP_ATTEMPTS = 3;

// This system's words for what names its own steps.
std::string not_said();
std::string no_sense();
std::string in_part();

struct Result {
    bool ok = false;
    std::string message;
    std::string action = "none";  // "apply", "restore" or "none"
    std::vector<std::string> interfaces;
    bool rolled_back = false;
};

struct Status {
    bool enabled = false;
    bool active = false;
    bool admin = false;
    bool checked = false;
    std::vector<std::string> off;
    std::string message;
};

struct Reading {
    bool ok = false;
    std::vector<os::DnsAdapter> adapters;  // connected physical adapters, in the system's order
    std::string message;
};

Result apply_filter(ConfigManager& config);
Result restore(ConfigManager& config);
Status status(const ConfigManager& config);
std::string preview(const ConfigManager& config);
Reading read_interfaces();
std::vector<std::string> enabled_categories(const ConfigManager& config);
// True unless the machine is clearly not run by an organisation: an
// undetermined answer counts as managed here.
bool is_managed();

// Every dotted IPv4 address in the text replaced by "an address".
std::string scrub_addresses(const std::string& text);

}  // namespace orvane::dns_apply
