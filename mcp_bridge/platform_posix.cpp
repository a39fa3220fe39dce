// The bridge on Linux and other POSIX systems: no console events to take,
// standard streams are file descriptors 0 and 1.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform.h"

namespace orvane::mcp_bridge {

bool exit_when_asked() { return false; }

bool standard_streams_ready() {
    // A peer that went away must not kill the bridge with SIGPIPE while it
    // writes an answer; the write fails and serving goes on to the end of
    // standard input.
    ::signal(SIGPIPE, SIG_IGN);
    return ::fcntl(0, F_GETFD) != -1 && ::fcntl(1, F_GETFD) != -1;
}

std::string user_config_folder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
    return {};
}

bool write_private_file(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace orvane::mcp_bridge
