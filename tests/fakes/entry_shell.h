// The shell services a whole-program test entry hands the start-up in place
// of the shipped program's.  Left empty, the start-up's census reports the
// test program as mis-wired on every run, and a slot that really is empty
// hides among these three.  The shipped ones cannot be used here: the
// desktop bridge lives in a library only the shipped program links, and the
// usage counter posts to the real endpoint once a profile opted in.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/shell_services.h"

namespace orvane::test {

// The bridge's refusal on standard error.
inline constexpr char kEntryBridgeRefused[] = "OrvaneMCP: a test program does not run the desktop bridge";

inline ShellServices entry_shell() {
    ShellServices shell;
    shell.bridge_main = [](const std::vector<std::string>&) {
        std::fprintf(stderr, "%s\n", kEntryBridgeRefused);
        std::fflush(stderr);
        return 1;
    };
    // Nothing leaves a test run: an opted-in profile's events stop here.
    shell.track = [](const std::string&, ConfigManager*) {};
    // Nothing is ever staged for a test's data root (a restore test
    // puts its own in place of this).
    shell.apply_pending_restore = [](const std::string&, const std::string&) {
        return std::optional<RestoreResult>();
    };
    return shell;
}

}  // namespace orvane::test
