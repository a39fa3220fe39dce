// What every fuzz target shares: a private folder on a memory file system
// (the loaders write and fsync their files), the fake OS layer (no keyring,
// no display) and the log kept out of the person's folders.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "core/log.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::fuzz {

class Rig {
public:
    Rig() {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string templ = base + "/orvane-fuzz-XXXXXX";
        dir_ = ::mkdtemp(templ.data()) ? templ : base;
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        log::init(dir_ + "/logs");
        os::set_platform(&fake_.platform);
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // Replaces the file's bytes and removes what an earlier run left beside
    // it ("<name>.bad", "<name>.bad.3", "<name>.tmp", ...), so set-aside
    // copies never pile up over a long run.
    std::string put(const std::string& name, std::string_view bytes) const {
        std::error_code ec;
        const std::string prefix = name + ".";
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            const std::string base = entry.path().filename().string();
            if (base.compare(0, prefix.size(), prefix) == 0) std::filesystem::remove_all(entry.path(), ec);
        }
        std::ofstream(file(name), std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                             static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }
    // Removes a file the target wants absent for this input.
    void drop(const std::string& name) const {
        std::error_code ec;
        std::filesystem::remove(file(name), ec);
    }
    os::fake::FakePlatform& fake() { return fake_; }

private:
    std::string dir_;
    os::fake::FakePlatform fake_;
};

// The fuzz input as text.
inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline Rig& rig() {
    static Rig* r = new Rig;  // lives for the whole run
    return *r;
}

}  // namespace orvane::fuzz
