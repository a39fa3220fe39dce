// Processes, the hosts file, the DNS cache and the machine checks on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "oslayer/x11/linux_backend.h"


namespace orvane::os::linux_backend {

namespace {

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return out;
}

std::int64_t parent_of(std::int64_t pid) {
    auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return 0;
    const auto close = stat->rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat->substr(close + 1));
    std::string state;
    long long ppid = 0;
    rest >> state >> ppid;
    return rest ? ppid : 0;
}

bool parse_pid(const char* s, std::int64_t& out) {
    if (!s || !*s) return false;
    std::int64_t v = 0;
    for (const char* p = s; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
    }
    out = v;
    return v > 0;
}

// The path with symbolic links resolved; the path itself when it does not exist.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    return path;
}

std::string dir_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool write_all(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

HostsWrite from_errno(int err) {
    return (err == EACCES || err == EPERM || err == EROFS) ? HostsWrite::Denied : HostsWrite::Failed;
}

}  // namespace

// ------------------------------------------------------------------ processes

std::vector<ProcessInfo> LinuxProcesses::list() {
    std::vector<ProcessInfo> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        std::int64_t pid = 0;
        if (!parse_pid(e->d_name, pid)) continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0) continue;  // ended meanwhile
        std::optional<std::string> name = process_name(pid);
        if (!name) continue;  // ended meanwhile
        ProcessInfo info;
        info.pid = pid;
        info.parent_pid = parent_of(pid);
        info.name = std::move(*name);
        info.same_user = st.st_uid == me;
        out.push_back(std::move(info));
    }
    ::closedir(d);
    return out;
}

TerminateOutcome LinuxProcesses::terminate(std::int64_t pid) {
    if (pid <= 0 || pid > INT_MAX || pid == static_cast<std::int64_t>(::getpid()))
        return TerminateOutcome::Denied;
    const auto p = static_cast<pid_t>(pid);
    if (::kill(p, 0) != 0 && errno == ESRCH) return TerminateOutcome::Gone;
    // Until the program allows system-wide changes (tests never do), only
    // processes this program started itself may be closed.
    if (!system_changes_allowed() && parent_of(pid) != static_cast<std::int64_t>(::getpid()))
        return TerminateOutcome::Denied;
    if (::kill(p, SIGKILL) == 0) return TerminateOutcome::Terminated;
    return errno == ESRCH ? TerminateOutcome::Gone : TerminateOutcome::Denied;
}

// ----------------------------------------------------------------- hosts file

std::optional<std::string> LinuxHostsFile::read(const std::string& path) { return read_file(path); }

HostsWrite LinuxHostsFile::write(const std::string& path, const std::string& bytes) {
    if (path.empty()) return HostsWrite::Failed;
    const std::string target = resolved(path);
    if (!system_changes_allowed() && target == resolved(system_path())) return HostsWrite::Denied;

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string tmp = dir_of(target) + "/.hosts.orvane-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return from_errno(errno);
    bool ok = write_all(fd, bytes);
    int err = ok ? 0 : errno;
    if (ok) {
        ::fchmod(fd, existed ? (old.st_mode & 07777) : 0644);
        if (existed && ::geteuid() == 0) {
            [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
        if (::fsync(fd) != 0) {
            ok = false;
            err = errno;
        }
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return from_errno(err);
    }
    return HostsWrite::Ok;
}

bool LinuxHostsFile::flush_dns() {
    if (!system_changes_allowed()) return false;
    // Only systemd-resolved keeps a cache to flush; its socket exists while it runs.
    if (::access("/run/systemd/resolve/io.systemd.Resolve", F_OK) != 0) return false;
    const char* tool = nullptr;
    for (const char* candidate : {"/usr/bin/resolvectl", "/bin/resolvectl"}) {
        if (::access(candidate, X_OK) == 0) {
            tool = candidate;
            break;
        }
    }
    if (!tool) return false;

    const CommandResult r = run_command({tool, "flush-caches"}, std::chrono::seconds(15));
    return r.finished && r.exit_code == 0;
}

// ------------------------------------------------------------- machine checks

bool LinuxMachineChecks::is_admin(const std::string& hosts_path) {
    // Being root is not enough: a hosts file on a read-only mount (a system
    // whose /etc/hosts links into a read-only store) cannot be changed by
    // anyone.  The file is replaced through a temporary file beside it, so
    // both the file and its folder must be writable.
    const std::string target = resolved(hosts_path);
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, dir_of(target).c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<bool> LinuxMachineChecks::managed_machine() {
    // A machine joined to a directory keeps a Kerberos keytab for itself or
    // an SSSD configuration.
    bool unsure = false;
    for (const char* marker : {"/etc/krb5.keytab", "/etc/sssd/sssd.conf"}) {
        struct stat st {};
        if (::stat(marker, &st) == 0) return true;
        if (errno != ENOENT && errno != ENOTDIR) unsure = true;
    }
    if (unsure) return std::nullopt;
    return false;
}

}  // namespace orvane::os::linux_backend
