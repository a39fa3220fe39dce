// A process's creation time, the wait for its end, and the detached start of
// a new copy of the program, on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "oslayer/process_life.h"
#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_util.h"

namespace orvane::os {

namespace {

using win_backend::Handle;
using win_backend::widen;

// A process's creation time, the wait on its handle, and the detached start
// (DETACHED_PROCESS, a new process group, out of the job when allowed).
class WinProcessLife final : public ProcessLife {
public:
    std::optional<double> start_time(std::int64_t pid) override;
    ProcessWait wait_exit(std::int64_t pid, double timeout_s) override;
    bool start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                        std::string* error) override;
};

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr unsigned long long kEpochOffset = 116444736000000000ULL;

// One argument quoted the way the C runtime splits a command line.
std::wstring quote_argument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        unsigned backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out.push_back(*it);
        } else {
            out.append(backslashes, L'\\');
            out.push_back(*it);
        }
    }
    out.push_back(L'"');
    return out;
}

std::optional<double> WinProcessLife::start_time(std::int64_t pid) {
    if (pid <= 0) return std::nullopt;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process.h, &created, &exited, &kernel, &user)) return std::nullopt;
    const unsigned long long ticks =
        (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    if (ticks < kEpochOffset) return std::nullopt;
    return static_cast<double>(ticks - kEpochOffset) / 1e7;
}

ProcessWait WinProcessLife::wait_exit(std::int64_t pid, double timeout_s) {
    if (pid <= 0) return ProcessWait::NoSuchProcess;
    Handle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessWait::NoSuchProcess : ProcessWait::Failed;
    const double ms = timeout_s > 0 ? std::min(timeout_s * 1000.0, 4.0e9) : 0.0;
    switch (WaitForSingleObject(process.h, static_cast<DWORD>(ms))) {
        case WAIT_OBJECT_0: return ProcessWait::Exited;
        case WAIT_TIMEOUT: return ProcessWait::TimedOut;
        default: return ProcessWait::Failed;
    }
}

bool WinProcessLife::start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                                    std::string* error) {
    if (argv.empty()) {
        if (error) *error = "nothing to start";
        return false;
    }
    std::wstring command;
    for (const std::string& a : argv) {
        if (!command.empty()) command.push_back(L' ');
        command += quote_argument(widen(a));
    }
    const std::wstring program = widen(argv[0]);
    const std::wstring folder = widen(workdir);
    // A job object around the closing copy (the log-on task can make one)
    // must not take the new copy with it: the first try leaves the job;
    // where the job forbids that, the second stays in it.
    const DWORD base = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    DWORD last = 0;
    for (DWORD flags : {base | CREATE_BREAKAWAY_FROM_JOB, base}) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::vector<wchar_t> line(command.begin(), command.end());
        line.push_back(L'\0');
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            return true;
        }
        last = GetLastError();
    }
    if (error) *error = "CreateProcess failed (error " + std::to_string(last) + ")";
    return false;
}

}  // namespace

ProcessLife& native_process_life() {
    static WinProcessLife life;
    return life;
}

}  // namespace orvane::os
