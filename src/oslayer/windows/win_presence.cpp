#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <cwctype>

#include "oslayer/windows/win_backend.h"

namespace orvane::os::win_backend {

namespace {

ScreenRect to_rect(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

// The executable name of a process from the process list; nullopt when the
// process is not in it (it has gone).
std::optional<std::string> name_from_snapshot(DWORD pid) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return std::nullopt;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    std::optional<std::string> name;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
        if (e.th32ProcessID == pid) {
            name = narrow(e.szExeFile);
            break;
        }
    }
    CloseHandle(snap);
    return name;
}

// The base name of a process's executable: from its image path, or for
// processes that refuse the query (protected ones), from the process list.
std::optional<std::string> process_name(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) {
        if (GetLastError() == ERROR_INVALID_PARAMETER) return std::nullopt;  // no such process
        return name_from_snapshot(pid);
    }
    wchar_t buf[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(sizeof buf / sizeof buf[0]);
    const BOOL ok = QueryFullProcessImageNameW(h, 0, buf, &size);
    CloseHandle(h);
    if (!ok || size == 0) return name_from_snapshot(pid);
    return executable_base_name(narrow(std::wstring(buf, size)));
}

bool is_shell_class(HWND h) {
    wchar_t cls[64];
    const int n = GetClassNameW(h, cls, 64);
    if (n <= 0) return false;
    const std::wstring c(cls, static_cast<std::size_t>(n));
    return c == L"Progman" || c == L"WorkerW" || c == L"Shell_TrayWnd";
}

std::optional<ScreenRect> monitor_rect(HWND h) {
    HMONITOR mon = MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST);
    if (!mon) return std::nullopt;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(mon, &mi)) return std::nullopt;
    return to_rect(mi.rcMonitor);
}

// The first test: the desktop and the taskbar never; otherwise the window
// rectangle against the full monitor rectangle, within one pixel.
bool fullscreen_within_pixel(HWND h) {
    if (!h || is_shell_class(h)) return false;
    RECT r{};
    if (!GetWindowRect(h, &r)) return false;
    const auto mon = monitor_rect(h);
    return mon && covers_monitor_within_pixel(to_rect(r), *mon);
}

std::wstring lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// An application's microphone record is in use while its last use has not
// stopped: LastUsedTimeStop exists and is 0.
bool record_in_use(HKEY parent, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ULONGLONG stop = 1;
    DWORD type = 0;
    DWORD size = sizeof stop;
    const LONG rc = RegQueryValueExW(key, L"LastUsedTimeStop", nullptr, &type,
                                     reinterpret_cast<LPBYTE>(&stop), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_QWORD && size == sizeof stop && stop == 0;
}

// Walks the records of one key; the "NonPackaged" key (desktop programs)
// one level deeper, and no deeper than that.
bool any_in_use(HKEY key, int depth) {
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD len = 256;
        const LONG rc = RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) return false;
        if (rc != ERROR_SUCCESS) continue;
        if (lower(std::wstring(name, len)) == L"nonpackaged") {
            if (depth >= 2) continue;
            HKEY sub = nullptr;
            if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
            const bool used = any_in_use(sub, depth + 1);
            RegCloseKey(sub);
            if (used) return true;
        } else if (record_in_use(key, name)) {
            return true;
        }
    }
}

}  // namespace

std::optional<ForegroundWindow> WinPresence::foreground(bool test_fullscreen) {
    HWND h = GetForegroundWindow();
    if (!h) return std::nullopt;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == 0) {
        note_failure("win-window-pid");
        return std::nullopt;
    }
    const auto own = static_cast<std::int64_t>(GetCurrentProcessId());
    if (static_cast<std::int64_t>(pid) == own) return std::nullopt;
    // A process that has gone between the window and the name gives no record.
    auto name = process_name(pid);
    if (!name) return std::nullopt;
    if (is_own_process(pid, *name, own)) return std::nullopt;

    ForegroundWindow r;
    r.app = std::move(*name);
    r.pid = static_cast<std::int64_t>(pid);
    r.hwnd = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    const int len = GetWindowTextLengthW(h);
    if (len > 0) {
        std::wstring title(static_cast<std::size_t>(len) + 1, L'\0');
        const int got = GetWindowTextW(h, title.data(), len + 1);
        title.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        r.window_title = narrow(title);
    }
    r.is_fullscreen = test_fullscreen && fullscreen_within_pixel(h);
    return r;
}

bool WinPresence::window_fullscreen(std::uint64_t window) {
    HWND h = window ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)) : GetForegroundWindow();
    return fullscreen_within_pixel(h);
}

bool WinPresence::foreground_covers_monitor() {
    HWND h = GetForegroundWindow();
    if (!h || h == GetDesktopWindow() || h == GetShellWindow()) return false;
    RECT r{};
    if (!GetWindowRect(h, &r)) return false;
    const auto mon = monitor_rect(h);
    return mon && covers_monitor_exactly(to_rect(r), *mon);
}

bool WinPresence::window_alive(std::uint64_t window) {
    if (!window) return true;
    return IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window))) != FALSE;
}

double WinPresence::idle_seconds() {
    LASTINPUTINFO li{};
    li.cbSize = sizeof li;
    if (!GetLastInputInfo(&li)) {
        note_failure("win-idle");
        return 0.0;
    }
    // Unsigned 32-bit arithmetic: right across a wrap of the tick counter.
    const DWORD elapsed = GetTickCount() - li.dwTime;
    return idle_seconds_from_ms(elapsed);
}

bool WinPresence::microphone_in_use() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\"
                      L"ConsentStore\\microphone",
                      0, KEY_READ, &key) != ERROR_SUCCESS) {
        note_failure("win-mic-registry");
        return false;
    }
    const bool used = any_in_use(key, 1);
    RegCloseKey(key);
    return used;
}

}  // namespace orvane::os::win_backend
