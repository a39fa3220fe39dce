#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "oslayer/x11/linux_backend.h"

extern char** environ;

namespace orvane::os::linux_backend {

namespace {

constexpr std::size_t max_output = 1 << 20;

// The current environment with LC_ALL=C, so tools answer in their untranslated form.
std::vector<std::string> c_locale_environment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

pid_t spawn_process(const std::vector<std::string>& argv, int out_fd, int fd3,
                    const std::vector<std::string>* env) {
    if (argv.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    // A fresh signal mask and default handlers for the child, whatever the
    // calling thread has blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> args = argv;
    auto argp = pointers(args);
    std::vector<std::string> env_copy;
    std::vector<char*> envp;
    if (env) {
        env_copy = *env;
        envp = pointers(env_copy);
    }
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, argp.data(), env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

CommandResult run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    CommandResult r;
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return r;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;

    const std::vector<std::string> env = c_locale_environment();
    const pid_t pid = spawn_process(argv, fds[1], -1, &env);
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        return r;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timed_out = false;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;  // the deadline check above ends the wait
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // end of output
        if (r.out.size() < max_output)
            r.out.append(buf, std::min(static_cast<std::size_t>(got), max_output - r.out.size()));
    }
    ::close(fds[0]);

    // The output ends before the exit: give the child the rest of the time.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, timed_out ? 0 : WNOHANG);
        if (w == pid) break;
        if (w < 0) {
            if (errno == EINTR) continue;
            return r;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timed_out = true;
            ::kill(pid, SIGKILL);
            continue;
        }
        ::usleep(2000);
    }
    if (timed_out) {
        note_failure("command-timeout");
        return r;
    }
    r.finished = WIFEXITED(status);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace orvane::os::linux_backend
