#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os {

namespace {
constexpr const char* kBusVar = "DBUS_SESSION_BUS_ADDRESS";
// The bus libraries read this address as "there is no bus": they neither
// connect nor start one.
constexpr std::string_view kNoBus = "disabled:";
}  // namespace

bool session_bus_present() {
    const char* a = std::getenv(kBusVar);
    return a && *a && std::string_view(a) != kNoBus;
}

void settle_session_bus() {
    if (session_bus_present()) return;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::string bus = std::string(run) + "/bus";
        struct stat st {};
        if (::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            ::setenv(kBusVar, ("unix:path=" + bus).c_str(), 1);
            return;
        }
    }
    ::setenv(kBusVar, std::string(kNoBus).c_str(), 1);
}

}  // namespace orvane::os

namespace orvane::os::linux_backend {

std::int64_t LinuxSystem::process_id() { return static_cast<std::int64_t>(::getpid()); }

std::string LinuxSystem::user_name() {
    if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* u = std::getenv("USER")) return u;
    return {};
}

std::optional<std::uint64_t> LinuxSystem::free_disk_bytes(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

}  // namespace orvane::os::linux_backend
