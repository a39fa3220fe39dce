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
    // Replaces the file's bytes and removes what an earlier run set aside.
    std::string put(const std::string& name, std::string_view bytes) const {
        for (const char* extra : {".bad", ".tmp", ".undecryptable"}) std::filesystem::remove(file(name) + extra);
        std::ofstream(file(name), std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                             static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }
    os::fake::FakePlatform& fake() { return fake_; }

private:
    std::string dir_;
    os::fake::FakePlatform fake_;
};

inline Rig& rig() {
    static Rig* r = new Rig;  // lives for the whole run
    return *r;
}

}  // namespace orvane::fuzz
