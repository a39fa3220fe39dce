#include "oslayer/os.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<Platform*> g_override{nullptr};
}

Platform& platform() {
    if (Platform* p = g_override.load()) return *p;
    return native_platform();
}

void set_platform(Platform* p) { g_override.store(p); }

}  // namespace orvane::os
