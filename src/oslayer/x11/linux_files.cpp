#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "oslayer/files.h"

namespace orvane::os {

FileWrite write_new_file(const std::string& path, std::string_view bytes, bool force_to_disk) {
    FileWrite r;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {FileWrite::Step::Create, errno};
    ::fchmod(fd, 0600);  // an older leftover may carry other modes
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            r = {FileWrite::Step::Write, errno};
            ::close(fd);
            return r;
        }
        done += static_cast<std::size_t>(n);
    }
    if (force_to_disk) ::fsync(fd);  // a failure to force is not fatal
    if (::close(fd) != 0) return {FileWrite::Step::Write, errno};
    return r;
}

void sync_folder(const std::string& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string home_folder() {
    const char* v = std::getenv("HOME");
    std::string home = v ? v : "";
    while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
    return home;
}

std::string user_data_base() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return xdg;
    const std::string home = home_folder();
    return (home == "/" ? std::string() : home) + "/.local/share";
}

std::string_view native_line_ending() { return "\n"; }

std::string process_env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string user_config_base(const EnvLookup& env) {
    const std::string xdg = env("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg;
    std::string home = env("HOME");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? std::string() : home) + "/.config";
}

std::string_view executable_suffix() { return ""; }

}  // namespace orvane::os
