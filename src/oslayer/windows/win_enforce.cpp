// Processes, the hosts file, the DNS cache and the machine checks on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first
#include <lm.h>
#include <lmjoin.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_util.h"

namespace orvane::os::win_backend {

std::wstring system_folder() {
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"C:\\Windows\\System32";
    return std::wstring(buf, n);
}

namespace {

std::wstring full_path(const std::wstring& path) {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buf, nullptr);
    if (n == 0 || n >= MAX_PATH * 2) return path;
    std::wstring out(buf, n);
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

// The user SID of a process's token, compared with this program's.
bool same_user_as_me(DWORD pid) {
    static const std::vector<BYTE> mine = [] {
        std::vector<BYTE> sid;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> info(size);
        if (size && GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
            const auto* user = reinterpret_cast<const TOKEN_USER*>(info.data());
            const DWORD len = GetLengthSid(user->User.Sid);
            const auto* bytes = static_cast<const BYTE*>(user->User.Sid);
            sid.assign(bytes, bytes + len);
        }
        CloseHandle(token);
        return sid;
    }();
    if (mine.empty()) return false;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    HANDLE token = nullptr;
    if (!OpenProcessToken(process.h, TOKEN_QUERY, &token)) return false;
    Handle token_guard(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<BYTE> info(size);
    if (!GetTokenInformation(token, TokenUser, info.data(), size, &size)) return false;
    const auto* user = reinterpret_cast<const TOKEN_USER*>(info.data());
    return EqualSid(user->User.Sid, const_cast<BYTE*>(mine.data())) != FALSE;
}

std::vector<ProcessInfo> snapshot(bool with_users) {
    std::vector<ProcessInfo> out;
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!Process32FirstW(snap.h, &entry)) return out;
    do {
        ProcessInfo info;
        info.pid = static_cast<std::int64_t>(entry.th32ProcessID);
        info.parent_pid = static_cast<std::int64_t>(entry.th32ParentProcessID);
        info.name = narrow(entry.szExeFile);
        info.same_user = with_users && entry.th32ProcessID != 0 && same_user_as_me(entry.th32ProcessID);
        out.push_back(std::move(info));
    } while (Process32NextW(snap.h, &entry));
    return out;
}

HostsWrite from_error(DWORD code) {
    return (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_WRITE_PROTECT)
               ? HostsWrite::Denied
               : HostsWrite::Failed;
}

// The head of DSREG_JOIN_INFO: only the join type is read.
struct AadJoinInfoHead {
    int join_type;
};
using GetAadJoinFn = HRESULT(WINAPI*)(LPCWSTR, AadJoinInfoHead**);
using FreeAadJoinFn = VOID(WINAPI*)(AadJoinInfoHead*);
constexpr int kDeviceJoin = 1;  // DSREG_DEVICE_JOIN

std::optional<bool> domain_joined() {
    LPWSTR name = nullptr;
    NETSETUP_JOIN_STATUS status = NetSetupUnknownStatus;
    const NET_API_STATUS rc = NetGetJoinInformation(nullptr, &name, &status);
    if (name) NetApiBufferFree(name);
    if (rc != NERR_Success) return std::nullopt;
    return status == NetSetupDomainName;
}

std::optional<bool> entra_joined() {
    HMODULE lib = GetModuleHandleW(L"netapi32.dll");
    if (!lib) lib = LoadLibraryW(L"netapi32.dll");
    if (!lib) return false;
    auto get = reinterpret_cast<GetAadJoinFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, "NetGetAadJoinInformation")));
    auto release = reinterpret_cast<FreeAadJoinFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, "NetFreeAadJoinInformation")));
    if (!get) return false;
    AadJoinInfoHead* info = nullptr;
    const HRESULT hr = get(nullptr, &info);
    if (FAILED(hr)) return std::nullopt;
    if (!info) return false;
    const bool joined = info->join_type == kDeviceJoin;
    if (release) release(info);
    return joined;
}

}  // namespace

// ------------------------------------------------------------------ processes

std::vector<ProcessInfo> WinProcesses::list() { return snapshot(true); }

TerminateOutcome WinProcesses::terminate(std::int64_t pid) {
    if (pid <= 0 || pid > 0xFFFFFFFFLL || pid == static_cast<std::int64_t>(GetCurrentProcessId()))
        return TerminateOutcome::Denied;
    const auto id = static_cast<DWORD>(pid);
    // Until the program allows system-wide changes (tests never do), only
    // processes this program started itself may be closed.
    if (!system_changes_allowed()) {
        bool mine = false;
        for (const auto& p : snapshot(false))
            if (p.pid == pid) mine = p.parent_pid == static_cast<std::int64_t>(GetCurrentProcessId());
        if (!mine) return TerminateOutcome::Denied;
    }
    Handle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) {
        return GetLastError() == ERROR_INVALID_PARAMETER ? TerminateOutcome::Gone : TerminateOutcome::Denied;
    }
    if (TerminateProcess(process.h, 1)) return TerminateOutcome::Terminated;
    DWORD code = 0;
    if (GetExitCodeProcess(process.h, &code) && code != STILL_ACTIVE) return TerminateOutcome::Gone;
    return TerminateOutcome::Denied;
}

std::optional<std::uint64_t> WinProcesses::io_bytes(std::int64_t pid) {
    if (pid <= 0 || pid > 0xFFFFFFFFLL) return std::nullopt;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) return std::nullopt;
    IO_COUNTERS io{};
    if (!GetProcessIoCounters(process.h, &io)) return std::nullopt;
    return static_cast<std::uint64_t>(io.ReadTransferCount) + static_cast<std::uint64_t>(io.WriteTransferCount);
}

// ----------------------------------------------------------------- hosts file

std::string WinHostsFile::system_path() { return narrow(system_folder() + L"\\drivers\\etc\\hosts"); }

std::optional<std::string> WinHostsFile::read(const std::string& path) {
    Handle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (true) {
        if (!ReadFile(file.h, buf, sizeof(buf), &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        out.append(buf, got);
    }
    return out;
}

HostsWrite WinHostsFile::write(const std::string& path, const std::string& bytes) {
    if (path.empty()) return HostsWrite::Failed;
    const std::wstring target = widen(path);
    if (!system_changes_allowed() && full_path(target) == full_path(widen(system_path())))
        return HostsWrite::Denied;

    const auto slash = target.find_last_of(L"\\/");
    const std::wstring dir = slash == std::wstring::npos ? L"." : target.substr(0, slash);
    const std::wstring tmp = dir + L"\\.hosts.orvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount64()) + L".tmp";
    {
        Handle file(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return from_error(GetLastError());
        std::size_t done = 0;
        while (done < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            DWORD wrote = 0;
            if (!WriteFile(file.h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
                const DWORD code = GetLastError();
                CloseHandle(file.h);
                file.h = nullptr;
                DeleteFileW(tmp.c_str());
                return from_error(code);
            }
            done += wrote;
        }
        if (!FlushFileBuffers(file.h)) {
            const DWORD code = GetLastError();
            CloseHandle(file.h);
            file.h = nullptr;
            DeleteFileW(tmp.c_str());
            return from_error(code);
        }
    }
    // ReplaceFile keeps the original's attributes and access rights.
    const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const BOOL ok = exists ? ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                          nullptr, nullptr)
                           : MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        const DWORD code = GetLastError();
        DeleteFileW(tmp.c_str());
        return from_error(code);
    }
    return HostsWrite::Ok;
}

HostsWrite WinHostsFile::edit(const std::string& path, const HostsEdit& fn, bool* changed) {
    if (changed) *changed = false;
    if (path.empty()) return HostsWrite::Failed;
    // Another program's edit waits on the lock file beside the hosts file.
    Handle lock(CreateFileW(widen(path + ".orvane-lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!lock) return from_error(GetLastError());
    OVERLAPPED whole{};
    if (!LockFileEx(lock.h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return from_error(GetLastError());
    const HostsWrite w = edit_by_read_and_write(*this, path, fn, changed);
    UnlockFileEx(lock.h, 0, MAXDWORD, MAXDWORD, &whole);
    return w;
}

bool WinHostsFile::flush_dns() {
    if (!system_changes_allowed()) return false;
    const std::wstring tool = system_folder() + L"\\ipconfig.exe";
    std::wstring command = L"\"" + tool + L"\" /flushdns";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(tool.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &si, &pi))
        return false;
    Handle process(pi.hProcess);
    Handle thread(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        return false;
    }
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    return code == 0;
}

// ------------------------------------------------------------- machine checks

bool WinMachineChecks::is_admin(const std::string&) { return IsUserAnAdmin() != FALSE; }

std::optional<bool> WinMachineChecks::domain_joined() { return win_backend::domain_joined(); }

std::optional<bool> WinMachineChecks::cloud_directory_joined() { return entra_joined(); }

std::optional<bool> WinMachineChecks::managed_machine() {
    const std::optional<bool> domain = domain_joined();
    const std::optional<bool> entra = entra_joined();
    if (domain == true || entra == true) return true;
    if (domain == false && entra == false) return false;
    return std::nullopt;
}

}  // namespace orvane::os::win_backend
