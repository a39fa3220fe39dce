// A process's start time from procfs, the wait for its end through a pidfd,
// and the detached start of a new copy of the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "oslayer/process_life.h"

extern char** environ;

namespace orvane::os {

namespace {

// A process's start (procfs), the wait for its end (a pidfd) and the
// detached start (posix_spawn in a new session).
class LinuxProcessLife final : public ProcessLife {
public:
    std::optional<double> start_time(std::int64_t pid) override;
    ProcessWait wait_exit(std::int64_t pid, double timeout_s) override;
    bool start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                        std::string* error) override;
};

// The boot time in epoch seconds (the "btime" line of /proc/stat).
std::optional<double> boot_time() {
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("btime ", 0) == 0) {
            try {
                return std::stod(line.substr(6));
            } catch (...) {
                return std::nullopt;
            }
        }
    return std::nullopt;
}

bool process_exists(std::int64_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::optional<double> LinuxProcessLife::start_time(std::int64_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!in || !std::getline(in, stat)) return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses: the
    // fields are counted from after its last closing one.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Fields 3 (state) to 22 (starttime): the start is the 20th after the name.
    for (int i = 0; i < 20; ++i)
        if (!(fields >> field)) return std::nullopt;
    const auto btime = boot_time();
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (!btime || ticks <= 0) return std::nullopt;
    try {
        return *btime + static_cast<double>(std::stoull(field)) / static_cast<double>(ticks);
    } catch (...) {
        return std::nullopt;
    }
}

ProcessWait LinuxProcessLife::wait_exit(std::int64_t pid, double timeout_s) {
    if (pid <= 0) return ProcessWait::NoSuchProcess;
    if (!(timeout_s > 0)) timeout_s = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
#ifdef SYS_pidfd_open
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd >= 0) {
        ProcessWait outcome = ProcessWait::TimedOut;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (n > 0) {
                outcome = ProcessWait::Exited;
                break;
            }
            if (n == 0) break;
            if (errno != EINTR) {
                outcome = ProcessWait::Failed;
                break;
            }
        }
        ::close(fd);
        return outcome;
    }
    if (errno == ESRCH) return ProcessWait::NoSuchProcess;
#endif
    // No pidfd (an old kernel): look every 100 ms.
    if (!process_exists(pid)) return ProcessWait::NoSuchProcess;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!process_exists(pid)) return ProcessWait::Exited;
    }
    return ProcessWait::TimedOut;
}

bool LinuxProcessLife::start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                                      std::string* error) {
    const auto fail = [error](const char* what, int code) {
        if (error) *error = std::string(what) + ": " + std::strerror(code);
        return false;
    };
    if (argv.empty()) return fail("nothing to start", EINVAL);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (int rc = posix_spawn_file_actions_init(&actions)) return fail("spawn set-up", rc);
    if (int rc = posix_spawnattr_init(&attr)) {
        posix_spawn_file_actions_destroy(&actions);
        return fail("spawn set-up", rc);
    }
    int rc = 0;
    // Standard streams on the null device, every other descriptor closed.
    for (int fd = 0; fd < 3 && rc == 0; ++fd)
        rc = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (rc == 0 && !workdir.empty()) rc = posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    // A session of its own; the signal mask and dispositions of a fresh program.
    sigset_t none, all;
    sigemptyset(&none);
    sigemptyset(&all);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&all, sig);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &all);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (rc == 0) rc = ::posix_spawn(&child, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return fail("could not start", rc);
    return true;
}

}  // namespace

ProcessLife& native_process_life() {
    static LinuxProcessLife life;
    return life;
}

}  // namespace orvane::os
