// Running a command-line tool from a test and waiting for it to end.
//
// Not QProcess::waitForFinished: under ThreadSanitizer a thread that blocks
// in it loses the sanitizer's account of that thread for good.  From then
// on its reads, writes and locks go unrecorded, so that thread's races go
// unseen, and a later hand-over of its stack memory to another thread is
// reported against stale entries the sanitizer no longer updates (a whole
// program run whose driver on the GUI thread waited for xdotool once was
// reported at its quit, in the hotkeys' job hand-over).  A child started
// with posix_spawn and waited for with poll and waitpid keeps the account.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace orvane::test {

struct ToolResult {
    bool started = false;   // the tool was found and began
    bool finished = false;  // it exited by itself within the time
    int exit_code = -1;     // its exit status when it finished, else -1
    std::string out;        // what it wrote on its standard output
    std::string err;        // and on its standard error
};

// Runs `tool` (a path, or a name looked up on PATH) with `args` and an empty
// standard input, and waits at most `ms` milliseconds; a tool still running
// then is killed.  `between`, when set, runs over and over while waiting
// (the program's own events, when the tool asks this program something).
inline ToolResult run_tool_and_wait(const QString& tool, const QStringList& args, int ms,
                                    const std::function<void()>& between = {}) {
    ToolResult r;
    const QString path = tool.contains(QLatin1Char('/')) ? tool : QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) return r;
    std::vector<std::string> argv{path.toStdString()};
    for (const QString& a : args) argv.push_back(a.toStdString());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return r;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The tool starts with default signal handling, whatever this thread
    // blocks (the program keeps its quit signals for its own watch).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    r.started = true;

    int fds[2] = {out[0], err[0]};
    std::string* into[2] = {&r.out, &r.err};
    QElapsedTimer clock;
    clock.start();
    bool reaped = false;
    int status = 0;
    char buf[4096];
    for (;;) {
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        // Once the tool is gone only what it left in the pipes is read.
        const int wait = reaped || between ? 0 : int(std::clamp<qint64>(ms - clock.elapsed(), 0, 20));
        const int ready = ::poll(p, 2, wait);
        if (ready < 0 && errno != EINTR) break;
        bool read_any = false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || ready <= 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i], buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
                read_any = true;
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        if (reaped && !read_any) break;
        if (!reaped && ::waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            continue;
        }
        if (!reaped && clock.elapsed() > ms) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        if (between && !reaped) between();
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    if (reaped && WIFEXITED(status)) {
        r.finished = true;
        r.exit_code = WEXITSTATUS(status);
    }
    return r;
}

}  // namespace orvane::test
