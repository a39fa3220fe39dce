#include "oslayer/os_version.h"

#include <mutex>
#include <utility>

namespace orvane::os {

namespace {
std::mutex g_mu;
std::optional<OsVersion> g_version_for_tests;
}  // namespace

OsVersion os_version() {
    {
        std::lock_guard lock(g_mu);
        if (g_version_for_tests) return *g_version_for_tests;
    }
    try {
        return native_os_version();
    } catch (...) {
        return {};
    }
}

void set_os_version_for_tests(std::optional<OsVersion> version) {
    std::lock_guard lock(g_mu);
    g_version_for_tests = std::move(version);
}

}  // namespace orvane::os
