// A fixed OS version for a test's scope.
#pragma once

#include "oslayer/os_version.h"

namespace orvane::os::fake {

class ScopedOsVersion {
public:
    explicit ScopedOsVersion(OsVersion v) { set_os_version_for_tests(std::move(v)); }
    ~ScopedOsVersion() { set_os_version_for_tests(std::nullopt); }
    ScopedOsVersion(const ScopedOsVersion&) = delete;
    ScopedOsVersion& operator=(const ScopedOsVersion&) = delete;
};

}  // namespace orvane::os::fake
