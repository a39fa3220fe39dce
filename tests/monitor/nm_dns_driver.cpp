// Drives the DNS filter over the NetworkManager backend against a mock
// NetworkManager on a private system bus (nm_dns_dbusmock.py starts both).
//   orvane_nm_dns_driver FOLDER apply|status|restore|read
// FOLDER is the test's temporary folder: the configuration lives there, and
// the driver refuses to run unless DBUS_SYSTEM_BUS_ADDRESS is the bus socket
// in that folder, so it can never reach the machine's own NetworkManager.
// Lookups always answer and the resolver cache is never flushed: only the
// mock's connection settings change.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/config_manager.h"
#include "monitor/dns_apply.h"
#include "monitor/enforcer.h"
#include "oslayer/os.h"
#include "oslayer/x11/nm_dns.h"

using namespace orvane;

namespace {

// The real backend with the two steps that would reach beyond the bus
// replaced: the resolver cache is left alone and lookups answer.
class OnTheMockBus final : public os::DnsSettings {
public:
    bool may_change() override { return nm_.may_change(); }
    os::DnsAdapterReading read_adapters() override { return nm_.read_adapters(); }
    os::DnsChange set_servers(std::int64_t index, const std::vector<std::string>& servers,
                              std::optional<bool> ignore) override {
        return nm_.set_servers(index, servers, ignore);
    }
    os::DnsChange reset_servers(std::int64_t index) override { return nm_.reset_servers(index); }
    void flush() override {}
    bool resolve(const std::string&) override { return true; }
    std::optional<std::string> read_protected_copy() override { return std::nullopt; }
    bool write_protected_copy(const std::string&) override { return false; }

private:
    os::linux_backend::NetworkManagerDns nm_;
};

class PersonalMachine final : public os::MachineChecks {
public:
    bool is_admin(const std::string&) override { return false; }
    std::optional<bool> managed_machine() override { return false; }
};

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER apply|status|restore|read\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string phase = argv[2];
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string want = "unix:path=" + folder + "/system_bus_socket";
    struct stat st {};
    const char* tmp = std::getenv("TMPDIR");
    const std::string temp_root = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
    if (!address || want != address || folder.rfind(temp_root, 0) != 0 || folder.find("..") != std::string::npos ||
        ::stat((folder + "/system_bus_socket").c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        std::fprintf(stderr, "refused: the system bus is not the private one in %s\n", folder.c_str());
        return 2;
    }

    OnTheMockBus dns;
    PersonalMachine machine;
    os::Platform platform;
    platform.machine = &machine;
    os::set_platform(&platform);
    os::set_dns_settings(&dns);
    os::set_system_changes_allowed(true);
    ConfigManager config(folder + "/config.json");

    if (phase == "read") {
        const dns_apply::Reading r = dns_apply::read_interfaces();
        if (!r.ok) {
            std::printf("%s\n", r.message.c_str());
            return 1;
        }
        for (const auto& a : r.adapters)
            std::printf("%s %lld %s %s\n", a.name.c_str(), static_cast<long long>(a.index), joined(a.servers).c_str(),
                        a.ignore_auto_dns ? (*a.ignore_auto_dns ? "yes" : "no") : "-");
        return 0;
    }
    if (phase == "status") {
        const dns_apply::Status s = dns_apply::status(config);
        std::printf("%s\n", s.active ? "active" : s.message.c_str());
        return s.active ? 0 : 1;
    }
    if (phase == "apply" || phase == "restore") {
        const dns_apply::Result r = phase == "apply" ? dns_apply::apply_filter(config) : dns_apply::restore(config);
        std::printf("%s\n", r.message.c_str());
        return r.ok ? 0 : 1;
    }
    std::fprintf(stderr, "unknown phase %s\n", phase.c_str());
    return 2;
}
