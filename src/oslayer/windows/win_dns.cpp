#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "oslayer/os.h"
#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_dns.h"
#include "oslayer/windows/win_util.h"

namespace orvane::os::win_backend {

namespace {

constexpr DWORD kPowerShellTimeoutMs = 30000;
constexpr DWORD kFlushTimeoutMs = 15000;
// Administrators and the system, nobody else; not inherited from above.
constexpr const wchar_t* kAdminsOnly = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// One argument as the C runtime splits a command line back into arguments.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t slashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++slashes;
        }
        if (it == arg.end()) {
            out.append(slashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            out.append(slashes * 2 + 1, L'\\');
            out.push_back(L'"');
        } else {
            out.append(slashes, L'\\');
            out.push_back(*it);
        }
    }
    out.push_back(L'"');
    return out;
}

std::string first_line(const std::string& s) {
    const auto cut = s.find_first_of("\r\n");
    return cut == std::string::npos ? s : s.substr(0, cut);
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

struct Run {
    bool ok = false;
    std::string out;
    std::string err;  // the first line of standard error, or why it could not run
};

void drain(HANDLE pipe, std::string& into) {
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0) into.append(buf, got);
}

// Runs a program by its full path with the arguments, no console window,
// output captured; ok when it ends in time with exit code 0.
Run run(const std::wstring& program, const std::vector<std::wstring>& args, DWORD timeout_ms) {
    Run r;
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    if (!CreatePipe(&out_read, &out_write, &sa, 0) || !CreatePipe(&err_read, &err_write, &sa, 0)) {
        r.err = "could not start the command";
        return r;
    }
    Handle o_read(out_read), o_write(out_write), e_read(err_read), e_write(err_write);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));

    std::wstring command = quoted(program);
    for (const std::wstring& a : args) command += L" " + quoted(a);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul.h;
    si.hStdOutput = out_write;
    si.hStdError = err_write;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &si, &pi)) {
        r.err = "could not start the command";
        return r;
    }
    Handle process(pi.hProcess), thread(pi.hThread);
    // Only the child holds the write ends now, so the reads end with it.
    CloseHandle(o_write.h);
    o_write.h = nullptr;
    CloseHandle(e_write.h);
    e_write.h = nullptr;
    std::string err_text;
    std::thread err_reader([&] { drain(err_read, err_text); });
    std::thread out_reader([&] { drain(out_read, r.out); });
    const bool in_time = WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0;
    if (!in_time) TerminateProcess(pi.hProcess, 1);
    out_reader.join();
    err_reader.join();
    if (!in_time) {
        r.out.clear();
        r.err = "the command did not finish in time";
        return r;
    }
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    r.ok = code == 0;
    r.out = trimmed(r.out);
    r.err = first_line(trimmed(err_text));
    return r;
}

Run powershell(const std::string& script) {
    return run(system_folder() + L"\\WindowsPowerShell\\v1.0\\powershell.exe",
               {L"-NoProfile", L"-NonInteractive", L"-ExecutionPolicy", L"Bypass", L"-Command", widen(script)},
               kPowerShellTimeoutMs);
}

// Every physical adapter that is up, with the servers set on it (the
// NameServer value of its Tcpip interface key; empty means automatic), one
// line each: index, servers joined by ",", name.
constexpr const char* kReadScript =
    "$ErrorActionPreference = 'Stop'; "
    "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; "
    "Get-NetAdapter -Physical | Where-Object { $_.Status -eq 'Up' } | ForEach-Object { "
    "$key = 'HKLM:\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\' + $_.InterfaceGuid; "
    "$ns = (Get-ItemProperty -Path $key -Name NameServer -ErrorAction SilentlyContinue).NameServer; "
    "$servers = @(); if ($ns) { $servers = @($ns -split '[,\\s]+' | Where-Object { $_ }) }; "
    "[Console]::Out.WriteLine([string]$_.InterfaceIndex + \"`t\" + ($servers -join ',') + \"`t\" + $_.Name) }";

std::wstring protected_folder() {
    PWSTR base = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &base)) || !base) return {};
    std::wstring out = std::wstring(base) + L"\\Orvane";
    CoTaskMemFree(base);
    return out;
}

std::wstring protected_file() {
    const std::wstring folder = protected_folder();
    return folder.empty() ? std::wstring() : folder + L"\\dns_filter_previous.json";
}

// Owned by the administrators or the system: a file someone without those
// rights put there beforehand is never taken for the program's own.
bool owned_by_administrators(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &sd) != ERROR_SUCCESS)
        return false;
    const bool ok = owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                              IsWellKnownSid(owner, WinLocalSystemSid));
    LocalFree(sd);
    return ok;
}

}  // namespace

bool parse_adapter_line(const std::string& line, std::vector<DnsAdapter>& out) {
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return false;
    const std::string index_text = trimmed(line.substr(0, tab1));
    const std::string name = trimmed(line.substr(tab2 + 1));
    if (name.empty() || index_text.empty() || index_text.size() > 9 ||
        index_text.find_first_not_of("0123456789") != std::string::npos)
        return true;
    DnsAdapter a;
    a.name = name;
    a.index = std::stoll(index_text);
    const std::string servers = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::size_t at = 0;
    while (at <= servers.size()) {
        const auto comma = servers.find(',', at);
        const std::string s = trimmed(servers.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!s.empty()) a.servers.push_back(s);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    out.push_back(std::move(a));
    return true;
}

bool WinDnsSettings::may_change() { return IsUserAnAdmin() != FALSE; }

DnsAdapterReading WinDnsSettings::read_adapters() {
    DnsAdapterReading reading;
    const Run r = powershell(kReadScript);
    if (!r.ok) {
        reading.error = r.err;
        note_failure("dns-read");
        return reading;
    }
    std::size_t at = 0;
    while (at < r.out.size()) {
        const auto end = r.out.find('\n', at);
        const std::string line = trimmed(r.out.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? r.out.size() : end + 1;
        if (line.empty()) continue;
        if (!parse_adapter_line(line, reading.adapters)) {
            reading.adapters.clear();
            reading.status = DnsReadStatus::Unreadable;
            return reading;
        }
    }
    reading.status = DnsReadStatus::Ok;
    return reading;
}

DnsChange WinDnsSettings::set_servers(std::int64_t index, const std::vector<std::string>& servers,
                                      std::optional<bool>) {
    if (!system_changes_allowed()) return {DnsChangeStatus::Denied, "this run may not change the machine's settings"};
    std::string list;
    for (const std::string& s : servers)
        if (auto ip = canonical_ip(s)) list += (list.empty() ? "'" : ",'") + *ip + "'";
    if (list.empty()) return {DnsChangeStatus::Failed, "there was nothing valid to set"};
    const Run r = powershell("Set-DnsClientServerAddress -InterfaceIndex " + std::to_string(index) +
                             " -ServerAddresses (" + list + ")");
    return r.ok ? DnsChange{DnsChangeStatus::Ok, {}} : DnsChange{DnsChangeStatus::Failed, r.err};
}

DnsChange WinDnsSettings::reset_servers(std::int64_t index) {
    if (!system_changes_allowed()) return {DnsChangeStatus::Denied, "this run may not change the machine's settings"};
    const Run r =
        powershell("Set-DnsClientServerAddress -InterfaceIndex " + std::to_string(index) + " -ResetServerAddresses");
    return r.ok ? DnsChange{DnsChangeStatus::Ok, {}} : DnsChange{DnsChangeStatus::Failed, r.err};
}

void WinDnsSettings::flush() {
    if (!system_changes_allowed()) return;
    run(system_folder() + L"\\ipconfig.exe", {L"/flushdns"}, kFlushTimeoutMs);
}

bool WinDnsSettings::resolve(const std::string& host) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    WSACleanup();
    return rc == 0;
}

std::optional<std::string> WinDnsSettings::read_protected_copy() {
    const std::wstring path = protected_file();
    if (path.empty() || !owned_by_administrators(path)) return std::nullopt;
    Handle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return std::nullopt;
    std::string text;
    drain(f.h, text);
    return text;
}

bool WinDnsSettings::write_protected_copy(const std::string& text) {
    if (!system_changes_allowed() || !may_change()) return false;
    const std::wstring folder = protected_folder();
    if (folder.empty()) return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminsOnly, SDDL_REVISION_1, &sd, nullptr)) return false;
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd, FALSE};
    bool ok = CreateDirectoryW(folder.c_str(), &sa) || GetLastError() == ERROR_ALREADY_EXISTS;
    // A folder that was already there gets the same access list.
    ok = ok && SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, sd);
    const std::wstring path = protected_file();
    const std::wstring tmp = path + L".tmp";
    if (ok) {
        Handle f(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD wrote = 0;
        ok = f && WriteFile(f.h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
             wrote == text.size() && FlushFileBuffers(f.h);
    }
    ok = ok && SetFileSecurityW(tmp.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, sd) &&
         MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(tmp.c_str());
    LocalFree(sd);
    return ok;
}

}  // namespace orvane::os::win_backend

namespace orvane::os {

DnsSettings& native_dns_settings() {
    static win_backend::WinDnsSettings dns;
    return dns;
}

}  // namespace orvane::os
