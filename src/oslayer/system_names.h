// What this system calls its own parts, for texts that must not tell
// someone on Linux about Windows: whether the build runs on Windows, the
// names its keyboard gives the modifier keys, and how it tells file names
// apart.  Code outside the OS layer asks here instead of testing the
// platform itself; a test may pretend the other system to see the other
// answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::os {

// True on Windows: the system of this build, unless a test pretends.
bool on_windows();
// Tests only: pretend the system is Windows (true) or not (false);
// nullopt goes back to the build's own.
void pretend_windows_for_tests(std::optional<bool> windows);

// The name this system's keyboard gives a modifier key written in a chord
// ("ctrl" or "control", "alt", "shift", and the system key as "win", "cmd"
// or "super"; case and angle brackets ignored): "Ctrl", "Alt", "Shift",
// and "Win" on Windows, "Super" elsewhere.  Empty for any other key.
std::string modifier_key_name(std::string_view key);

// What an executable's file name ends in: ".exe" on Windows, nothing elsewhere.
std::string executable_suffix();

// True where the file system takes two names that differ only in case for
// one file (Windows), so paths are compared case-folded there.
bool file_names_ignore_case();

}  // namespace orvane::os
