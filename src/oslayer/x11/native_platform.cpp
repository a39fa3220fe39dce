#include "oslayer/x11/linux_backend.h"

namespace orvane::os {

Platform& native_platform() {
    static linux_backend::LinuxSystem system;
    static linux_backend::SecretServiceStore credentials;
    static Platform p{&credentials, &system};
    return p;
}

}  // namespace orvane::os
