#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

// Reads at most `size` bytes of a small file below the directory `dir_fd`
// with plain system calls: the process list reads a few of these for every
// process on every scan.
ssize_t read_at(int dir_fd, const char* name, char* buf, std::size_t size) {
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // A /proc file hands over all it has in one read when the buffer is
    // large enough, so a short read is the end (one call fewer per file).
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (got < size) break;
    }
    ::close(fd);
    return static_cast<ssize_t>(got);
}

}  // namespace

std::string process_name_from(const std::string& exe_link, const std::string& cmdline,
                              const std::string& comm) {
    std::string exe = exe_link;
    static const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    if (!exe.empty()) {
        std::string name = executable_base_name(exe);
        if (!name.empty()) return name;
    }
    std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    if (!argv0.empty() && argv0.front() == '-') argv0.erase(0, 1);  // login shells
    if (!argv0.empty()) {
        std::string name = executable_base_name(argv0);
        if (!name.empty()) return name;
    }
    std::string c = comm;
    while (!c.empty() && (c.back() == '\n' || c.back() == '\0')) c.pop_back();
    return c;
}

std::optional<ProcEntry> read_process_entry(int proc_fd, const char* pid_name) {
    // Paths relative to the open /proc: fewer system calls than opening
    // the process's own directory first, and each call is costly.
    const std::string dir(pid_name);
    std::optional<ProcEntry> out;
    struct stat st {};
    char stat_buf[1024];
    if (::fstatat(proc_fd, pid_name, &st, 0) != 0) return std::nullopt;  // ended meanwhile
    const ssize_t stat_len = read_at(proc_fd, (dir + "/stat").c_str(), stat_buf, sizeof stat_buf);
    // "pid (comm) state ppid ...": the short name may itself hold spaces
    // and parentheses, so it runs from the first '(' to the last ')'.
    const std::string_view stat_text(stat_buf, stat_len > 0 ? static_cast<std::size_t>(stat_len) : 0);
    const auto open_paren = stat_text.find('(');
    const auto close_paren = stat_text.rfind(')');
    if (open_paren != std::string_view::npos && close_paren != std::string_view::npos && close_paren > open_paren) {
        ProcEntry e;
        e.uid = st.st_uid;
        const std::string_view comm = stat_text.substr(open_paren + 1, close_paren - open_paren - 1);
        // After ") " come the state letter and a space, then the parent.
        const std::string_view rest = stat_text.substr(close_paren + 1);
        if (rest.size() > 3) {
            long long ppid = 0;
            const auto [p, ec] = std::from_chars(rest.data() + 3, rest.data() + rest.size(), ppid);
            if (ec == std::errc()) e.parent_pid = ppid;
        }
        char link[4096];
        const ssize_t link_len = ::readlinkat(proc_fd, (dir + "/exe").c_str(), link, sizeof link);
        const std::string exe = link_len > 0 ? std::string(link, static_cast<std::size_t>(link_len)) : std::string();
        // argv[0] is only needed when the executable may not be read
        // (another user's process) or there is none (kernel threads).
        std::string cmdline;
        if (exe.empty()) {
            char args[4096];
            const ssize_t n = read_at(proc_fd, (dir + "/cmdline").c_str(), args, sizeof args);
            if (n > 0) cmdline.assign(args, static_cast<std::size_t>(n));
        }
        e.name = process_name_from(exe, cmdline, std::string(comm));
        if (!e.name.empty()) out = std::move(e);
    }
    return out;
}

std::optional<std::string> process_name(std::int64_t pid, const std::string& proc_root) {
    if (pid <= 0) return std::nullopt;
    const int root = ::open(proc_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return std::nullopt;
    std::optional<ProcEntry> e = read_process_entry(root, std::to_string(pid).c_str());
    ::close(root);
    if (!e) return std::nullopt;
    return std::move(e->name);
}

}  // namespace orvane::os::linux_backend
