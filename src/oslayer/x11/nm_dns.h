// DNS adapter settings on Linux through NetworkManager's D-Bus interface on
// the system bus: the connected ethernet and wifi devices, each with the
// ipv4.dns of its active connection as the servers someone set on it.
// A change writes ipv4.dns and ipv4.ignore-auto-dns, saves the connection
// (Update) and reapplies it on the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oslayer/dns.h"

namespace orvane::os::linux_backend {

// An IPv4 address as NetworkManager's ipv4.dns holds it (the four bytes in
// network order, read as a 32-bit number of this machine), and back.
std::uint32_t nm_ipv4_number(const std::string& canonical_ipv4);
std::string nm_ipv4_text(std::uint32_t number);

class NetworkManagerDns final : public DnsSettings {
public:
    bool may_change() override;
    DnsAdapterReading read_adapters() override;
    DnsChange set_servers(std::int64_t index, const std::vector<std::string>& servers,
                          std::optional<bool> ignore_auto_dns = std::nullopt) override;
    DnsChange reset_servers(std::int64_t index) override;
    void flush() override;
    bool resolve(const std::string& host) override;
    // The person's own NetworkManager permission is used; no rights are
    // gained, so config.json is the one record of the way back.
    std::optional<std::string> read_protected_copy() override { return std::nullopt; }
    bool write_protected_copy(const std::string&) override { return false; }

private:
    DnsChange write(std::int64_t index, const std::vector<std::string>& servers, bool ignore_auto_dns);
};

}  // namespace orvane::os::linux_backend
