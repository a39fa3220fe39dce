#include "oslayer/x11/linux_backend.h"

namespace orvane::os {

Platform& native_platform() {
    static linux_backend::LinuxSystem system;
    static linux_backend::SecretServiceStore credentials;
    static Platform p{&credentials, &system};
    static linux_backend::DesktopEntryApps installed_apps;
    static const bool wired = (p.installed_apps = &installed_apps, true);
    (void)wired;
    return p;
}

}  // namespace orvane::os
