// What the operating system says of its own version, for the opt-in OS
// share: nothing else about the machine.  Its own accessor rather than a
// Platform member, so adding it touched no header every file includes.
#pragma once

#include <optional>
#include <string>

namespace orvane::os {

struct OsVersion {
    std::string name;     // "Windows", "Linux", ...; empty when unreadable
    std::string release;  // the release text: uname's release; the major version on Windows
    int build = 0;        // Windows build number; 0 elsewhere or when unreadable
    int major = 0;        // Windows major version; 0 elsewhere or when unreadable
};

// The version now: the installed stand-in's, else the real one.  Never throws.
OsVersion os_version();
// Tests install a fixed answer (nullopt goes back to the real one).
void set_os_version_for_tests(std::optional<OsVersion> version);

// The real backend's answer.
OsVersion native_os_version();

}  // namespace orvane::os
