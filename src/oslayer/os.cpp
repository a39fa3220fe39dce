#include "oslayer/os.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<Platform*> g_override{nullptr};
std::atomic<bool> g_system_changes{false};
}  // namespace

void set_system_changes_allowed(bool allowed) { g_system_changes.store(allowed); }
bool system_changes_allowed() { return g_system_changes.load(); }

Platform& platform() {
    if (Platform* p = g_override.load()) return *p;
    return native_platform();
}

void set_platform(Platform* p) { g_override.store(p); }

}  // namespace orvane::os
