// Processes, the hosts file, the DNS cache and the machine checks on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
#include <functional>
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
        std::optional<ProcEntry> entry = read_process_entry(::dirfd(d), e->d_name);
        if (!entry) continue;  // ended meanwhile
        ProcessInfo info;
        info.pid = pid;
        info.parent_pid = entry->parent_pid;
        info.name = std::move(entry->name);
        info.same_user = entry->uid == me;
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
    // processes this program started itself may be closed, and, when a test
    // of the whole program asks for it, those its own parent started beside
    // it (the test script's other programs).
    if (!system_changes_allowed()) {
        const std::int64_t parent = parent_of(pid);
        const auto own_parent = static_cast<std::int64_t>(::getppid());
        const bool own_child = parent == static_cast<std::int64_t>(::getpid());
        const bool sibling = siblings_closable_for_tests() && own_parent > 1 && parent == own_parent;
        if (!own_child && !sibling) return TerminateOutcome::Denied;
    }
    if (::kill(p, SIGKILL) == 0) return TerminateOutcome::Terminated;
    return errno == ESRCH ? TerminateOutcome::Gone : TerminateOutcome::Denied;
}

// The rchar and wchar lines of /proc/<pid>/io: every byte passed through
// read and write calls, which counts a download over the network as well
// as the disk writes.  Only the process's own user (or root) may read it.
std::optional<std::uint64_t> LinuxProcesses::io_bytes(std::int64_t pid) {
    if (pid <= 0 || pid > INT_MAX) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    if (!in) return std::nullopt;
    std::string key;
    std::uint64_t value = 0, total = 0;
    int seen = 0;
    while (in >> key >> value) {
        if (key == "rchar:" || key == "wchar:") {
            total += value;
            ++seen;
        }
    }
    if (seen != 2) return std::nullopt;
    return total;
}

// ----------------------------------------------------------------- hosts file

std::optional<std::string> LinuxHostsFile::read(const std::string& path) { return read_file(path); }

namespace {

// Replaces `target` with `bytes` through a temporary file in the same
// folder (the original's mode and owner kept).  `still_current`, called
// after the bytes are on disk and right before the rename, may call the
// replace off (answering false); the temporary file is then removed and
// `called_off` set.
HostsWrite replace_file(const std::string& target, const std::string& bytes,
                        const std::function<bool()>& still_current = {}, bool* called_off = nullptr) {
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
    if (ok && still_current && !still_current()) {
        ::unlink(tmp.c_str());
        if (called_off) *called_off = true;
        return HostsWrite::Ok;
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

// What a read of the file saw.
struct Seen {
    struct stat st {};
    std::string bytes;
    bool same_as(const struct stat& now, const std::string& now_bytes) const {
        return now.st_ino == st.st_ino && now.st_dev == st.st_dev && now.st_size == st.st_size &&
               now.st_mtim.tv_sec == st.st_mtim.tv_sec && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec &&
               std::hash<std::string>{}(now_bytes) == std::hash<std::string>{}(bytes) && now_bytes == bytes;
    }
};

std::optional<std::string> read_fd(int fd) {
    std::string out;
    char buf[65536];
    off_t at = 0;
    while (true) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

// An open file and what it held when read.
struct OpenRead {
    int fd = -1;
    Seen seen;
    ~OpenRead() {
        if (fd >= 0) ::close(fd);
    }
};

bool open_and_read(const std::string& target, OpenRead& r) {
    r.fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (r.fd < 0 || ::fstat(r.fd, &r.seen.st) != 0) return false;
    auto bytes = read_fd(r.fd);
    if (!bytes) return false;
    r.seen.bytes = std::move(*bytes);
    return true;
}

}  // namespace

HostsWrite LinuxHostsFile::write(const std::string& path, const std::string& bytes) {
    if (path.empty()) return HostsWrite::Failed;
    const std::string target = resolved(path);
    if (!system_changes_allowed() && target == resolved(system_path())) return HostsWrite::Denied;
    return replace_file(target, bytes);
}

HostsWrite LinuxHostsFile::edit(const std::string& path, const HostsEdit& fn, bool* changed) {
    if (changed) *changed = false;
    if (path.empty()) return HostsWrite::Failed;
    const std::string target = resolved(path);
    if (!system_changes_allowed() && target == resolved(system_path())) {
        // The machine's own file in a run that may not change it: not even a
        // lock file is made beside it.
        const auto current = read_file(target);
        if (!current) return HostsWrite::Failed;
        return fn(*current) == *current ? HostsWrite::Ok : HostsWrite::Denied;
    }

    // Another program's edit (another copy of this one) waits here.  An
    // advisory lock: a person's editor does not take it, which the checks
    // below cover.
    const std::string lock_path = target + ".orvane-lock";
    const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) return from_errno(errno);
    while (::flock(lock_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int err = errno;
            ::close(lock_fd);
            return from_errno(err);
        }
    }

    HostsWrite result = HostsWrite::Failed;
    // Lines someone appended to the file just as it was replaced, carried
    // into the next pass.
    std::string carried;
    for (int attempt = 0; attempt < 20; ++attempt) {
        OpenRead now;
        if (!open_and_read(target, now)) {
            result = HostsWrite::Failed;
            break;
        }
        std::string current = now.seen.bytes;
        if (!carried.empty() && current.find(carried) == std::string::npos) current += carried;
        const std::string updated = fn(current);
        if (updated == now.seen.bytes) {
            result = HostsWrite::Ok;
            break;
        }
        bool called_off = false;
        result = replace_file(
            target, updated,
            [&] {
                // Changed since the read (a person's edit, an appended line):
                // read again and edit afresh.
                struct stat st {};
                const auto bytes = read_fd(now.fd);
                return ::stat(target.c_str(), &st) == 0 && bytes && now.seen.same_as(st, *bytes);
            },
            &called_off);
        if (result != HostsWrite::Ok) break;
        if (called_off) continue;
        if (changed) *changed = true;
        // Someone who wrote into the old file between the check and the
        // rename wrote into a file no longer in place: what they appended
        // goes into the new one.  A writer that opened the old file just
        // before the rename gets a moment to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        struct stat after {};
        if (::fstat(now.fd, &after) == 0 && after.st_size > now.seen.st.st_size) {
            const auto grown = read_fd(now.fd);
            if (grown && grown->compare(0, now.seen.bytes.size(), now.seen.bytes) == 0) {
                carried = grown->substr(now.seen.bytes.size());
                continue;
            }
        }
        break;
    }
    ::flock(lock_fd, LOCK_UN);
    ::close(lock_fd);
    return result;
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
