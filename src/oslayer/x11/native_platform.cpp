#include "oslayer/x11/linux_backend.h"

namespace orvane::os {

Platform& native_platform() {
    static linux_backend::LinuxSystem system;
    static linux_backend::SecretServiceStore credentials;
    static linux_backend::X11Presence presence;
    static linux_backend::LinuxProcessList process_list;
    static Platform p = [] {
        Platform q;
        q.credentials = &credentials;
        q.system = &system;
        q.presence = &presence;
        q.process_list = &process_list;
        return q;
    }();
    return p;
}

}  // namespace orvane::os
