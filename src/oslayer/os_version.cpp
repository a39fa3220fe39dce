#include "oslayer/os_version.h"

#include <mutex>
#include <utility>

namespace orvane::os {

namespace {
std::mutex g_mu;
std::optional<OsVersion>& installed() {
    static std::optional<OsVersion> v;
    return v;
}
}  // namespace

OsVersion os_version() {
    {
        std::lock_guard lock(g_mu);
        if (installed()) return *installed();
    }
    try {
        return native_os_version();
    } catch (...) {
        return {};
    }
}

void set_os_version_for_tests(std::optional<OsVersion> version) {
    std::lock_guard lock(g_mu);
    installed() = std::move(version);
}

}  // namespace orvane::os
