#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "oslayer/process.h"
#include "oslayer/process_life.h"
#include "oslayer/windows/win_backend.h"

namespace orvane::os {

namespace {

using win_backend::narrow;
using win_backend::widen;

constexpr int kMaxFrames = 62;  // CaptureStackBackTrace's limit on older systems
std::atomic<HANDLE> g_crash_file{INVALID_HANDLE_VALUE};

void write_text(HANDLE h, const char* s) {
    DWORD written = 0;
    WriteFile(h, s, static_cast<DWORD>(std::strlen(s)), &written, nullptr);
}

// Writes the calling thread's frames as addresses (module-relative offsets
// are resolved later against the build's symbols).  No allocation.
void write_frames(HANDLE h) {
    void* frames[kMaxFrames];
    const USHORT n = CaptureStackBackTrace(0, kMaxFrames, frames, nullptr);
    char line[96];
    for (USHORT i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "  #%u [0x%p]\n", static_cast<unsigned>(i), frames[i]);
        write_text(h, line);
    }
}

void write_report(const char* what) {
    HANDLE h = g_crash_file.load();
    if (h == INVALID_HANDLE_VALUE) return;
    write_text(h, "Fatal error: ");
    write_text(h, what);
    write_text(h, "\n\nCurrent thread (most recent call first):\n");
    write_frames(h);
    write_text(h, "\n");
    FlushFileBuffers(h);
}

LONG WINAPI on_unhandled(EXCEPTION_POINTERS* info) {
    char what[64];
    const unsigned long code =
        info && info->ExceptionRecord ? static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode) : 0UL;
    std::snprintf(what, sizeof what, "Windows fatal exception: code 0x%08lx", code);
    write_report(what);
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int sig) {
    write_report("abort");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

std::string executable_dir() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]));
    if (n == 0 || n >= sizeof buf / sizeof buf[0]) return {};
    std::wstring path(buf, n);
    const auto cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return {};
    return narrow(path.substr(0, cut));
}

std::string executable_path() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]));
    if (n == 0 || n >= sizeof buf / sizeof buf[0]) return {};
    return narrow(std::wstring(buf, n));
}

std::string stack_trace(int skip) {
    void* frames[kMaxFrames];
    const USHORT n = CaptureStackBackTrace(static_cast<DWORD>(1 + (skip > 0 ? skip : 0)), kMaxFrames, frames, nullptr);
    std::string out;
    char line[96];
    for (USHORT i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "  #%u [0x%p]\n", static_cast<unsigned>(i), frames[i]);
        out += line;
    }
    return out;
}

bool install_fault_handler(const std::string& crash_log_path) {
    static std::atomic<bool> installed{false};
    if (installed.load()) return true;
    HANDLE h = CreateFileW(widen(crash_log_path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    g_crash_file.store(h);
    SetUnhandledExceptionFilter(on_unhandled);
    std::signal(SIGABRT, on_abort);
    installed.store(true);
    return true;
}

int quit_request_fd() { return -1; }

QuitSignal drain_quit_requests() { return QuitSignal::NoSignal; }

bool quit_requested() { return false; }

}  // namespace orvane::os
