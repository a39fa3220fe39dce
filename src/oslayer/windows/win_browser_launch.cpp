// Browsers on Windows: the running ones with their image paths, the
// registry's App Paths and StartMenuInternet entries, the usual folders
// under Program Files and the local application data, and a detached start.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "oslayer/browser_launch.h"
#include "oslayer/process_life.h"
#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_util.h"

namespace orvane::os {

namespace {

using win_backend::Handle;
using win_backend::narrow;
using win_backend::widen;

std::string image_path(DWORD pid) {
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    wchar_t buf[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(sizeof buf / sizeof buf[0]);
    if (!QueryFullProcessImageNameW(process.h, 0, buf, &size)) return {};
    return narrow(std::wstring(buf, size));
}

// The default value of a key as text (environment references expanded);
// empty when the key or value is missing or not text.
std::string default_value(HKEY hive, const std::wstring& key) {
    DWORD bytes = 0;
    if (RegGetValueW(hive, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes == 0)
        return {};
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(hive, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return narrow(value);
}

std::vector<std::wstring> subkeys(HKEY hive, const std::wstring& key) {
    std::vector<std::wstring> out;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD len = static_cast<DWORD>(sizeof name / sizeof name[0]);
        const LONG rc = RegEnumKeyExW(opened, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) out.emplace_back(name, len);
        else if (rc != ERROR_MORE_DATA) break;
    }
    RegCloseKey(opened);
    return out;
}

std::string env_text(const std::string& name) {
    const DWORD n = GetEnvironmentVariableW(widen(name).c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(widen(name).c_str(), value.data(), n);
    if (got == 0 || got >= n) return {};
    value.resize(got);
    return narrow(value);
}

class WinBrowserLauncher final : public BrowserLauncher {
public:
    std::vector<RunningProgram> running_programs() override {
        Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snap) throw std::runtime_error("process snapshot failed (error " + std::to_string(GetLastError()) + ")");
        std::vector<RunningProgram> out;
        PROCESSENTRY32W e{};
        e.dwSize = sizeof e;
        for (BOOL ok = Process32FirstW(snap.h, &e); ok; ok = Process32NextW(snap.h, &e))
            out.push_back({narrow(e.szExeFile), image_path(e.th32ProcessID)});
        return out;
    }

    std::vector<std::string> registered_paths(const std::string& process, const std::vector<std::string>&) override {
        std::vector<std::string> out;
        const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + widen(process);
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            if (std::string v = default_value(hive, key); !v.empty()) out.push_back(std::move(v));
        return out;
    }

    std::vector<std::string> browser_commands() override {
        std::vector<std::string> out;
        const std::wstring root = L"SOFTWARE\\Clients\\StartMenuInternet";
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            for (const std::wstring& name : subkeys(hive, root))
                if (std::string v = default_value(hive, root + L"\\" + name + L"\\shell\\open\\command"); !v.empty())
                    out.push_back(std::move(v));
        return out;
    }

    std::vector<std::string> usual_places(const std::string& process) override {
        return windows_usual_places(process, env_text);
    }

    bool is_file(const std::string& path) override {
        if (path.empty()) return false;
        const DWORD attrs = GetFileAttributesW(widen(path).c_str());
        return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
    }

    bool start(const std::string& program, const std::string& argument, std::string* error) override {
        // DETACHED_PROCESS in a new process group, no handle inherited, in
        // the program's own folder.
        std::string folder = program;
        const auto slash = folder.find_last_of("\\/");
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        return native_process_life().start_detached({program, argument}, folder, error);
    }
};

}  // namespace

BrowserLauncher& native_browser_launcher() {
    static WinBrowserLauncher launcher;
    return launcher;
}

}  // namespace orvane::os
