#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "oslayer/x11/linux_backend.h"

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
