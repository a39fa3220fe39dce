// The notification area of the taskbar is always there (see
// oslayer/tray_host.h).
#include "oslayer/tray_host.h"

namespace orvane::os {

TrayHosts tray_hosts() {
    TrayHosts hosts;
    hosts.notification_area = true;
    return hosts;
}

}  // namespace orvane::os
