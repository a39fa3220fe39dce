// The notification area of the taskbar is always there (see
// oslayer/tray_host.h): nothing to wait for.
#include "oslayer/tray_host.h"

namespace orvane::os {

TrayHosts tray_hosts() {
    TrayHosts hosts;
    hosts.notification_area = true;
    return hosts;
}

std::unique_ptr<TrayHostWatch> watch_tray_hosts(std::function<void(const TrayHosts&)>) { return nullptr; }

}  // namespace orvane::os
