// DNS adapter settings on Windows through PowerShell's network cmdlets, run
// by their System32 path with an argument vector (never a shell), and the
// administrators-only copy of the way back under ProgramData.
#pragma once

#include <string>
#include <vector>

#include "oslayer/dns.h"

namespace orvane::os::win_backend {

// One adapter line of the reading script ("index<TAB>servers<TAB>name") read
// into `out`; false when the line does not have that shape.  A line whose
// index or name cannot be read is skipped (true, nothing added).
bool parse_adapter_line(const std::string& line, std::vector<DnsAdapter>& out);

class WinDnsSettings final : public DnsSettings {
public:
    bool may_change() override;
    DnsAdapterReading read_adapters() override;
    DnsChange set_servers(std::int64_t index, const std::vector<std::string>& servers,
                          std::optional<bool> ignore_auto_dns = std::nullopt) override;
    DnsChange reset_servers(std::int64_t index) override;
    void flush() override;
    bool resolve(const std::string& host) override;
    std::optional<std::string> read_protected_copy() override;
    bool write_protected_copy(const std::string& text) override;
};

}  // namespace orvane::os::win_backend
