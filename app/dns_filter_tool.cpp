// orvane-dns-filter: the filtering DNS resolver by hand, on this machine's
// own network settings and the person's own config.json.
//   orvane-dns-filter apply|status|restore|preview
// For scripts/dns-filter-check, run by a person on a desktop with a
// network; never by the tests.
#include <cstdio>
#include <string>

#include "core/config_manager.h"
#include "monitor/dns_apply.h"
#include "oslayer/os.h"

int main(int argc, char** argv) {
    using namespace orvane;
    const std::string what = argc == 2 ? argv[1] : "";
    if (what != "apply" && what != "status" && what != "restore" && what != "preview") {
        std::fprintf(stderr, "usage: %s apply|status|restore|preview\n", argv[0]);
        return 2;
    }
    // The person asked for this change by running the tool.
    os::set_system_changes_allowed(what == "apply" || what == "restore");
    ConfigManager config;
    if (what == "preview") {
        std::printf("%s\n", dns_apply::preview(config).c_str());
        return 0;
    }
    if (what == "status") {
        const dns_apply::Status s = dns_apply::status(config);
        std::printf("switch %s, %s%s\n", s.enabled ? "on" : "off", s.active ? "active" : "not active",
                    s.message.empty() ? "" : (": " + s.message).c_str());
        return 0;
    }
    const dns_apply::Result r = what == "apply" ? dns_apply::apply_filter(config) : dns_apply::restore(config);
    std::printf("%s (%s)\n", r.message.c_str(), r.ok ? "ok" : "not ok");
    return r.ok ? 0 : 1;
}
