#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

// Somebody else's folder, or one others may enter, would let them take the
// socket's name or reach it.
bool private_to_me(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

}  // namespace

std::string LinuxInstanceGuard::private_folder(const std::string& data_root) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && dir[0] == '/' && private_to_me(dir)) return dir;
    if (data_root.empty()) return {};
    const std::string run = data_root + "/run";
    if (::mkdir(run.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return private_to_me(run) ? run : std::string();
}

InstanceLock LinuxInstanceGuard::try_lock(const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_fd_ >= 0) return InstanceLock::Acquired;
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return InstanceLock::Unavailable;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held_fd_ = fd;  // kept open: the lock lasts as long as the process
        return InstanceLock::Acquired;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? InstanceLock::HeldElsewhere : InstanceLock::Unavailable;
}

bool LinuxInstanceGuard::peer_is_same_user(std::intptr_t socket) {
    if (socket < 0) return false;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return len == sizeof cred && cred.uid == ::geteuid();
}

}  // namespace orvane::os::linux_backend
