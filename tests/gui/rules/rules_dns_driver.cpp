// Drives the Block & limit page's DNS filter switch over the NetworkManager
// backend against a mock NetworkManager on a private system bus
// (tests/monitor/nm_dns_dbusmock.py with "page" starts both).
//   orvane_rules_dns_driver FOLDER on|off
// The page is built offscreen on FOLDER/config.json, the switch is clicked
// and the driver waits for the worker's answer, then prints the status
// line and whether the switch is on.  It refuses to run unless
// DBUS_SYSTEM_BUS_ADDRESS is the bus socket in FOLDER, so it can never reach
// the machine's own NetworkManager; lookups always answer and the resolver
// cache is never flushed.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/config_manager.h"
#include "fakes/event_wait.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/rules/plain_rules_window.h"
#include "monitor/dns_apply.h"
#include "oslayer/os.h"
#include "oslayer/x11/nm_dns.h"

using namespace orvane;

namespace {

class PageOnTheMockBus final : public os::DnsSettings {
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

class PagePersonalMachine final : public os::MachineChecks {
public:
    bool is_admin(const std::string&) override { return false; }
    std::optional<bool> managed_machine() override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER on|off\n", argv[0]);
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
    if (phase != "on" && phase != "off") return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/xdg-config").c_str(), 1);
    QApplication app(argc, argv);

    PageOnTheMockBus dns;
    PagePersonalMachine machine;
    os::Platform platform;
    platform.machine = &machine;
    os::set_platform(&platform);
    os::set_dns_settings(&dns);
    os::set_system_changes_allowed(true);
    ConfigManager config(folder + "/config.json");

    gui::rules::test::PlainRulesWindow w(&config);
    gui::rules::RulesPage page(w);
    if (!page.dns_switch) return 1;
    page.dns_switch->setChecked(phase == "on");
    QElapsedTimer clock;
    clock.start();
    while ((page.hosts_jobs_in_flight() > 0 || page.dns_busy()) && clock.elapsed() < 60000) {
        orvane::test::run_events_once();
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    const bool on = page.dns_switch->isChecked();
    std::printf("switch %s: %s\n", on ? "on" : "off", page.dns_status->text().toStdString().c_str());
    return on == (phase == "on") ? 0 : 1;
}
