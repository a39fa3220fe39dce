// A private home for a whole benchmark program, with nothing but the
// standard library: HOME and the XDG folders point into a fresh temporary
// folder, removed when the program ends, so neither the benchmark nor
// anything it starts (the agent server, the program, a host or a bridge
// inheriting HOME) reads or writes the person's own files, data folder, log
// or keyring.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvane::bench {

// HOME and the XDG folders under `home`; cut off from the session bus,
// which leads to the person's keyring.
inline void point_home_at(const std::string& home) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Made first thing in main(), before anything opens a folder; check valid().
class PrivateHome {
public:
    PrivateHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-bench-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        point_home_at(path_);
    }
    ~PrivateHome() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    bool valid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace orvane::bench
