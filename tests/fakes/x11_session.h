// A private X display for the desktop tests and benchmarks: Xvfb on a free
// display number (it picks one itself with -displayfd) and, where asked, the
// openbox window manager.  While a session lives, DISPLAY names it, so the
// X tools the tests run, and the backend's connection to $DISPLAY, talk to it.
// openbox runs in a home of its own (it writes its log and session files
// there), whatever home the caller has: a program that forgot its private
// home, or a benchmark, never has it write into the person's folders.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oslayer/x11/linux_backend.h"

namespace orvane::test {

inline std::string find_program(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const std::string p = std::string(dir) + "/" + name;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// A child process that is ended (SIGTERM, then SIGKILL) when this goes away.
class Child {
public:
    // `capture_out`: the child's standard output goes to a pipe read by
    // read_line.  `fd3`: given to the child as its descriptor 3.  `env`:
    // the child's environment (nullptr: this process's).
    static std::unique_ptr<Child> spawn(const std::vector<std::string>& argv, bool capture_out,
                                        int fd3 = -1, const std::vector<std::string>* env = nullptr) {
        int out[2] = {-1, -1};
        if (capture_out && ::pipe2(out, O_CLOEXEC) != 0) return nullptr;
        const pid_t pid = os::linux_backend::spawn_process(argv, out[1], fd3, env);
        if (capture_out) ::close(out[1]);
        if (pid <= 0) {
            if (capture_out) ::close(out[0]);
            return nullptr;
        }
        auto c = std::unique_ptr<Child>(new Child);
        c->pid_ = pid;
        c->out_ = capture_out ? out[0] : -1;
        return c;
    }

    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // One line of the child's output, without the newline.  A line the time
    // ran out in the middle of is kept and finished by the next call.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout) {
        return read_line_from(out_, timeout, &partial_);
    }

    // `partial`: where a line cut off by the timeout waits for the next call
    // (without it such a line is lost).
    static std::optional<std::string> read_line_from(int fd, std::chrono::milliseconds timeout,
                                                     std::string* partial = nullptr) {
        if (fd < 0) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string own;
        std::string& line = partial ? *partial : own;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char ch = 0;
            const ssize_t n = ::read(fd, &ch, 1);
            if (n <= 0) return std::nullopt;
            if (ch == '\n') return std::exchange(line, std::string());
            line += ch;
        }
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

private:
    Child() = default;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string partial_;
};

// Runs an X tool of the session and answers its output (nullopt on failure).
inline std::optional<std::string> x_tool(const std::vector<std::string>& argv) {
    auto r = os::linux_backend::run_command(argv, std::chrono::seconds(10));
    if (!r.finished || r.exit_code != 0) return std::nullopt;
    return r.out;
}

struct XSessionOptions {
    bool window_manager = true;
    std::string screen = "1280x800x24";  // Xvfb's -screen 0
    bool white_root = false;             // Xvfb's -wr (else the root is black)
    // Xvfb's -screen 1, 2, ...: more X screens of the one display.
    std::vector<std::string> more_screens;
};

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession() {
        wm_.reset();
        restore_display();
        xvfb_.reset();
        remove_wm_home();
    }

    // Empty when the session is up; otherwise why not (the caller skips).
    std::string start(const XSessionOptions& options = {}) {
        const std::string xvfb = find_program("Xvfb");
        if (xvfb.empty()) return "Xvfb is not installed";
        const std::string openbox = find_program("openbox");
        const std::string xprop = find_program("xprop");
        if (options.window_manager && (openbox.empty() || xprop.empty()))
            return "openbox or xprop is not installed";

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
        std::vector<std::string> argv{xvfb, "-displayfd", "3", "-screen", "0", options.screen, "-nolisten", "tcp"};
        for (size_t i = 0; i < options.more_screens.size(); ++i) {
            argv.insert(argv.end(), {"-screen", std::to_string(i + 1), options.more_screens[i]});
        }
        if (options.white_root) argv.push_back("-wr");
        xvfb_ = Child::spawn(argv, false, fds[1]);
        ::close(fds[1]);
        const auto number = xvfb_ ? Child::read_line_from(fds[0], std::chrono::seconds(15)) : std::nullopt;
        ::close(fds[0]);
        if (!number || number->empty()) return "Xvfb did not start";
        display_ = ":" + *number;
        if (const char* d = std::getenv("DISPLAY")) old_display_ = std::string(d);
        ::setenv("DISPLAY", display_.c_str(), 1);
        started_ = true;
        if (!options.window_manager) return {};

        // Now and then (under load) openbox stalls before it has set up the
        // desktop; a fresh one then comes up at once.  The stalled one goes
        // first, or the fresh one finds the screen taken.
        const std::vector<std::string> env = wm_environment();
        if (env.empty()) return "no home for openbox";
        for (int attempt = 0; attempt < 3; ++attempt) {
            wm_.reset();
            wm_ = Child::spawn({openbox, "--sm-disable"}, false, -1, &env);
            if (!wm_) return "openbox did not start";
            if (wm_ready(xprop)) return {};
        }
        return "openbox did not come up";
    }

    const std::string& display() const { return display_; }

    // Ends the X server (and the window manager with it).
    void stop_server() {
        wm_.reset();
        xvfb_.reset();
        remove_wm_home();
    }

    // DISPLAY as it was before the session (also done when the session
    // ends).  A test calls it early to let a connection that follows
    // $DISPLAY close while this server is still there.
    void restore_display() {
        if (!started_) return;
        if (old_display_) ::setenv("DISPLAY", old_display_->c_str(), 1);
        else ::unsetenv("DISPLAY");
        started_ = false;
    }

private:
    // This process's environment with the home and XDG folders in a fresh
    // temporary folder (empty when none could be made).
    std::vector<std::string> wm_environment() {
        remove_wm_home();
        const char* tmpdir = std::getenv("TMPDIR");
        std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/orvane-openbox-XXXXXX";
        if (!::mkdtemp(pattern.data())) return {};
        wm_home_ = pattern;
        const std::vector<std::pair<std::string, std::string>> own{{"HOME", wm_home_},
                                                                   {"XDG_CONFIG_HOME", wm_home_ + "/.config"},
                                                                   {"XDG_CACHE_HOME", wm_home_ + "/.cache"},
                                                                   {"XDG_DATA_HOME", wm_home_ + "/.local/share"},
                                                                   {"XDG_STATE_HOME", wm_home_ + "/.local/state"}};
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const auto& [key, value] : own) replaced = replaced || key == name;
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [key, value] : own) env.push_back(key + "=" + value);
        return env;
    }

    void remove_wm_home() {
        if (wm_home_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(wm_home_, ec);
        wm_home_.clear();
    }

    // openbox names itself before it has set up the desktop, and a window
    // mapped in between is never managed.  First the root properties it
    // writes last (the stacking list, the work area, its theme) must show;
    // xprop prints a property it finds as "NAME(TYPE)" and one it does not
    // in words that differ with whether the atom exists.  Even then a window
    // is now and then dropped, so (where xdotool is there) it is asked for
    // one more desktop until the answer shows: then its event loop runs.
    static bool wm_ready(const std::string& xprop) {
        const std::string xdotool = find_program("xdotool");
        const std::vector<std::string> names{"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING",
                                             "_NET_WORKAREA", "_OB_THEME", "_NET_NUMBER_OF_DESKTOPS"};
        std::vector<std::string> argv{xprop, "-root"};
        argv.insert(argv.end(), names.begin(), names.end());
        // The number after "_NET_NUMBER_OF_DESKTOPS(CARDINAL) = ", once every
        // property shows.
        const auto desktops = [&]() -> std::optional<std::string> {
            const auto out = x_tool(argv);
            if (!out) return std::nullopt;
            for (const auto& name : names)
                if (out->find(name + "(") == std::string::npos) return std::nullopt;
            const auto at = out->find("= ", out->find("_NET_NUMBER_OF_DESKTOPS("));
            if (at == std::string::npos) return std::nullopt;
            return out->substr(at + 2, out->find('\n', at) - at - 2);
        };
        std::string wanted;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto n = desktops();
            if (n && wanted.empty()) {
                if (xdotool.empty()) return true;
                wanted = std::to_string(std::atoi(n->c_str()) + 1);
            }
            if (n && *n == wanted) return true;
            if (!wanted.empty()) x_tool({xdotool, "set_num_desktops", wanted});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> wm_;
    std::string wm_home_;
    std::string display_;
    std::optional<std::string> old_display_;
    bool started_ = false;
};

}  // namespace orvane::test
