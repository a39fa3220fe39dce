// The NetworkManager backend of the DNS adapter settings without a
// NetworkManager: it is the one the program uses, it refuses every change
// in a run that may not change the machine, and a bus that is not there
// reads as a failure with a reason.  (The mock NetworkManager test in
// tests/monitor drives it against a bus.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fakes/test_util.h"
#include "oslayer/dns.h"
#include "oslayer/os.h"
#include "oslayer/x11/nm_dns.h"

namespace orvane::os {
namespace {

// DBUS_SYSTEM_BUS_ADDRESS for one scope.
class ScopedSystemBus {
public:
    explicit ScopedSystemBus(const std::string& address) {
        if (const char* v = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) old_ = v;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~ScopedSystemBus() {
        if (old_) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", old_->c_str(), 1);
        else ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

private:
    std::optional<std::string> old_;
};

TEST(DnsSettings, TheProgramUsesNetworkManagerAndChangesNothingUnasked) {
    ASSERT_NE(dynamic_cast<linux_backend::NetworkManagerDns*>(&dns_settings()), nullptr);
    ASSERT_FALSE(system_changes_allowed());
    test::TempDir dir;
    ScopedSystemBus bus("unix:path=" + dir.file("no_bus_here"));
    linux_backend::NetworkManagerDns nm;
    EXPECT_EQ(nm.set_servers(2, {"1.1.1.3"}).status, DnsChangeStatus::Denied);
    EXPECT_EQ(nm.reset_servers(2).status, DnsChangeStatus::Denied);
    EXPECT_EQ(nm.set_servers(2, {"not an address", "2606:4700:4700::1113"}).error, "there was nothing valid to set");
    EXPECT_FALSE(nm.may_change());
    const DnsAdapterReading r = nm.read_adapters();
    EXPECT_EQ(r.status, DnsReadStatus::Failed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(nm.read_protected_copy().has_value());
}

TEST(DnsSettings, NetworkManagerNumbersAreTheAddressBytesInOrder) {
    const std::uint32_t n = linux_backend::nm_ipv4_number("1.0.0.3");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&n);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 3);
    for (const char* a : {"1.1.1.3", "185.228.169.11", "0.0.0.0", "255.255.255.255"})
        EXPECT_EQ(linux_backend::nm_ipv4_text(linux_backend::nm_ipv4_number(a)), a);
}

}  // namespace
}  // namespace orvane::os
