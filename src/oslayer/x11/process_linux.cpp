#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "oslayer/process.h"
#include "oslayer/process_life.h"

namespace orvane::os {

namespace {

constexpr int kMaxFrames = 128;
constexpr int kFatalSignals[] = {SIGSEGV, SIGILL, SIGABRT, SIGBUS, SIGFPE};
constexpr size_t kAltStackSize = 64 * 1024;

std::atomic<int> g_crash_fd{-1};

// The handler uses only async-signal-safe calls: write, backtrace (primed at
// install time so it does not load the unwinder inside the handler), raise.
void write_all(int fd, const char* s, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void write_str(int fd, const char* s) { write_all(fd, s, std::strlen(s)); }

const char* signal_label(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (segmentation fault)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGABRT: return "SIGABRT (abort)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGFPE: return "SIGFPE (arithmetic fault)";
    }
    return "fatal signal";
}

void on_fatal_signal(int sig, siginfo_t*, void*) {
    const int fd = g_crash_fd.load();
    if (fd >= 0) {
        write_str(fd, "Fatal error: ");
        write_str(fd, signal_label(sig));
        write_str(fd, "\n\nCurrent thread (most recent call first):\n");
        void* frames[kMaxFrames];
        const int n = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, n, fd);
        write_str(fd, "\n");
        ::fsync(fd);
    }
    // SA_RESETHAND put the default action back: the re-raised signal ends
    // the process as the fault would have (core dump, exit status).
    ::raise(sig);
}

// "module(mangled+0x1a) [0x...]" -> "module(demangled+0x1a) [0x...]"
std::string demangle_frame(const char* symbol) {
    std::string s(symbol);
    const auto open = s.find('(');
    const auto plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return s;
    const std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !plain) return s;
    return s.substr(0, open + 1) + plain.get() + s.substr(plus);
}

}  // namespace

std::string executable_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string executable_path() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string stack_trace(int skip) {
    void* frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    if (n <= 0) return {};
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), std::free);
    if (!symbols) return {};
    std::string out;
    // Frame 0 is this function.
    for (int i = 1 + (skip > 0 ? skip : 0), k = 0; i < n; ++i, ++k) {
        out += "  #" + std::to_string(k) + " " + demangle_frame(symbols.get()[i]) + "\n";
    }
    return out;
}

bool install_fault_handler(const std::string& crash_log_path) {
    static std::atomic<bool> installed{false};
    if (installed.load()) return true;
    const int fd = ::open(crash_log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    g_crash_fd.store(fd);

    // Prime backtrace: its first call may allocate and load the unwinder.
    void* prime[2];
    ::backtrace(prime, 2);

    // An own stack, so that a stack overflow can still be reported.
    static char* alt = new char[kAltStackSize];
    stack_t ss{};
    ss.ss_sp = alt;
    ss.ss_size = kAltStackSize;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
    installed.store(true);
    return true;
}

namespace {

std::atomic<int> g_quit_write{-1};

// Async-signal-safe: one write to a non-blocking pipe (a full pipe already
// says "quit"), its byte naming the signal.
void on_quit_signal(int sig) {
    const int saved = errno;
    const int fd = g_quit_write.load();
    if (fd >= 0) {
        const char byte = sig == SIGINT ? 'i' : 't';
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

int quit_request_fd() {
    static const int read_end = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        g_quit_write.store(fds[1]);
        struct sigaction sa {};
        sa.sa_handler = on_quit_signal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);
        return fds[0];
    }();
    return read_end;
}

QuitSignal drain_quit_requests() {
    const int fd = quit_request_fd();
    if (fd < 0) return QuitSignal::NoSignal;
    QuitSignal last = QuitSignal::NoSignal;
    char buf[64];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        last = buf[n - 1] == 'i' ? QuitSignal::Interrupt : QuitSignal::Terminate;
    return last;
}

bool quit_requested() {
    const int fd = quit_request_fd();
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace orvane::os
