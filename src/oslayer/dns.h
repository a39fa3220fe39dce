// DNS adapter settings: the DNS servers someone set on each connected
// physical network adapter, and the one way to change them.  Kept apart
// from os.h: only the DNS filter uses it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::os {

// The DNS servers someone set on each connected physical network adapter
// (ethernet and wifi; not the servers a network hands out), and the one way
// to change them: set fixed servers on one adapter, or give it back to
// automatic.  Linux: NetworkManager over the system bus (the connection's
// ipv4.dns and ipv4.ignore-auto-dns); Windows: PowerShell's network cmdlets.
// Reads always work; changes are refused (Denied) unless
// system_changes_allowed().  Only addresses re-formatted from their parsed
// value (canonical_ip) and integer indexes ever reach a command or a bus call.

// An IPv4 or IPv6 address re-written from its parsed value ("001.1.1.3" is
// no address; "1.1.1.3" stays itself, IPv6 comes back compressed in lower
// case); nothing for any other text.
std::optional<std::string> canonical_ip(std::string_view text);
// Whether the text is a dotted IPv4 address.
bool is_ipv4(std::string_view text);

struct DnsAdapter {
    std::string name;                  // the adapter's own name ("eth0", "Wi-Fi")
    std::int64_t index = 0;            // the system's interface index
    std::vector<std::string> servers;  // what was set on it; empty: automatic
    // Whether the network's own servers are ignored beside these (Linux);
    // nothing where the system has no such setting.
    std::optional<bool> ignore_auto_dns;
};

enum class DnsReadStatus {
    Ok,
    Failed,      // could not be read at all; `error` says why
    Unreadable,  // an answer came but made no sense
};

struct DnsAdapterReading {
    DnsReadStatus status = DnsReadStatus::Failed;
    std::vector<DnsAdapter> adapters;
    std::string error;  // the first line of what the system said (may hold addresses)
};

enum class DnsChangeStatus {
    Ok,
    Failed,  // the system refused or failed; `error` says why (may be empty)
    Denied,  // a run that may not change the machine (system_changes_allowed)
};

struct DnsChange {
    DnsChangeStatus status = DnsChangeStatus::Failed;
    std::string error;
    bool ok() const { return status == DnsChangeStatus::Ok; }
};

class DnsSettings {
public:
    virtual ~DnsSettings() = default;
    // Whether this run may change the adapters' DNS: elevated on Windows;
    // on Linux NetworkManager grants the person settings.modify.system.
    virtual bool may_change() = 0;
    virtual DnsAdapterReading read_adapters() = 0;
    // Fixed servers on the adapter with this index (only canonical addresses
    // are used).  `ignore_auto_dns` (Linux): whether the network's own
    // servers are ignored beside them; nothing: ignored.
    virtual DnsChange set_servers(std::int64_t index, const std::vector<std::string>& servers,
                                  std::optional<bool> ignore_auto_dns = std::nullopt) = 0;
    // The adapter back to the servers its network hands out.
    virtual DnsChange reset_servers(std::int64_t index) = 0;
    // Empties the resolver cache (failures ignored).
    virtual void flush() = 0;
    // Whether the system's resolver finds an address for the host name now.
    virtual bool resolve(const std::string& host) = 0;
    // How long the resolver is let settle between two lookups of a check.
    virtual std::chrono::milliseconds lookup_pause() { return std::chrono::milliseconds(500); }
    // A copy of the way back kept where only administrators can write
    // (Windows: a file under ProgramData whose access list admits only
    // administrators and the system).  Nothing where there is no such place.
    virtual std::optional<std::string> read_protected_copy() = 0;
    virtual bool write_protected_copy(const std::string& text) = 0;
};

// The DNS settings in use: what set_dns_settings installed, else the real
// backend of this build (NetworkManager on Linux, PowerShell on Windows).
DnsSettings& dns_settings();
// Installs another (tests: the fake; nullptr: the real one again) and
// answers what was installed before.
DnsSettings* set_dns_settings(DnsSettings* settings);
// The real backend of this build (created on first use, lives for the process).
DnsSettings& native_dns_settings();

}  // namespace orvane::os
