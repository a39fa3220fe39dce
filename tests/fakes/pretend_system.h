// Pretends, for a scope, that the program runs on Windows (or not), so a
// test on Linux sees the texts written for the other system too.
#pragma once

#include "oslayer/system_names.h"

namespace orvane::test {

class PretendWindows {
public:
    explicit PretendWindows(bool windows) { os::pretend_windows_for_tests(windows); }
    ~PretendWindows() { os::pretend_windows_for_tests(std::nullopt); }
    PretendWindows(const PretendWindows&) = delete;
    PretendWindows& operator=(const PretendWindows&) = delete;
};

}  // namespace orvane::test
