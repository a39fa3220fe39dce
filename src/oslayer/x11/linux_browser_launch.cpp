// Browsers on Linux: the running ones from procfs, the installed ones from
// PATH and the desktop entries, the usual places from a fixed table, and a
// start in a session of its own.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "oslayer/browser_launch.h"
#include "oslayer/x11/linux_backend.h"

extern char** environ;

namespace orvane::os {

namespace {

namespace fs = std::filesystem;

// The executable a process runs; empty when it may not be read (another
// user's process) or it has gone.
std::string exe_path(const std::string& pid_name) {
    char buf[4096];
    const ssize_t n = ::readlink(("/proc/" + pid_name + "/exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    static const std::string deleted = " (deleted)";
    if (path.ends_with(deleted)) return {};  // replaced by an update: nothing to start there
    return path;
}

std::string on_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const char* env = std::getenv("PATH");
    const std::string path = (env && *env) ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto colon = path.find(':', start);
        const std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty or relative entry would make the answer depend on the
        // working folder: such entries are passed over.
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + "/" + name;
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

class LinuxBrowserLauncher final : public BrowserLauncher {
public:
    std::vector<RunningProgram> running_programs() override {
        DIR* dir = ::opendir("/proc");
        if (!dir) throw std::runtime_error(std::string("/proc: ") + std::strerror(errno));
        std::vector<RunningProgram> out;
        while (const dirent* e = ::readdir(dir)) {
            const char* n = e->d_name;
            if (!*n || std::strspn(n, "0123456789") != std::strlen(n)) continue;
            const std::optional<std::string> name = linux_backend::process_name(std::atoll(n));
            if (!name || name->empty()) continue;
            out.push_back({*name, exe_path(n)});
        }
        ::closedir(dir);
        return out;
    }

    std::vector<std::string> registered_paths(const std::string&, const std::vector<std::string>& commands) override {
        std::vector<std::string> out;
        for (const std::string& c : commands)
            if (std::string p = on_path(c); !p.empty()) out.push_back(std::move(p));
        return out;
    }

    std::vector<std::string> browser_commands() override {
        linux_backend::DesktopEntryApps apps;
        std::vector<std::string> out;
        for (const InstalledApp& a : apps.list(apps.default_folders()))
            // A bare name was not found on PATH: no program to point at.
            if (a.web_browser && !a.target.empty() && a.target.front() == '/') out.push_back(a.target);
        return out;
    }

    std::vector<std::string> usual_places(const std::string& process) override { return linux_usual_places(process); }

    bool is_file(const std::string& path) override {
        std::error_code ec;
        return !path.empty() && fs::is_regular_file(path, ec);
    }

    bool start(const std::string& program, const std::string& argument, std::string* error) override {
        const auto fail = [error](const char* what, int code) {
            if (error) *error = std::string(what) + ": " + std::strerror(code);
            return false;
        };
        if (program.empty() || program.front() != '/') return fail("not a full path", EINVAL);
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
        const char* home = std::getenv("HOME");
        const std::string workdir = (home && *home == '/') ? home : "/";
        if (rc == 0) rc = posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
        // A session of its own; the signal mask and dispositions of a fresh program.
        sigset_t none, reset;
        sigemptyset(&none);
        sigemptyset(&reset);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&reset, sig);
        if (rc == 0)
            rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
        if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &reset);
        std::string arg0 = program, arg1 = argument;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        pid_t child = 0;
        if (rc == 0) rc = ::posix_spawn(&child, program.c_str(), &actions, &attr, argv, environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return fail("could not start", rc);
        // The browser outlives the wish to know about it, but its end must
        // still be collected, or it would stay behind as a zombie.
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    }
};

}  // namespace

BrowserLauncher& native_browser_launcher() {
    static LinuxBrowserLauncher launcher;
    return launcher;
}

}  // namespace orvane::os
