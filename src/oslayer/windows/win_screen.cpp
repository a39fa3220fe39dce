#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_screen.h"

namespace orvane::os::win_backend {

namespace {

constexpr DWORD kDwmwaExtendedFrameBounds = 9;
constexpr DWORD kDwmwaCloaked = 14;
constexpr DWORD kWdaNone = 0x0;
constexpr DWORD kWdaExcludeFromCapture = 0x11;
constexpr LONG_PTR kWsExNoRedirectionBitmap = 0x00200000;

// The compositor's library is loaded when present; without it no window is
// cloaked and the plain window rectangle is used.
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
DwmGetWindowAttributeFn dwm_get_attribute() {
    static DwmGetWindowAttributeFn fn = [] {
        HMODULE lib = LoadLibraryW(L"dwmapi.dll");
        return lib ? reinterpret_cast<DwmGetWindowAttributeFn>(
                         reinterpret_cast<void*>(GetProcAddress(lib, "DwmGetWindowAttribute")))
                   : nullptr;
    }();
    return fn;
}

HWND to_hwnd(std::uint64_t w) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w)); }

ScreenRect from_rect(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
            static_cast<int>(r.bottom)};
}

BOOL CALLBACK collect(HWND hwnd, LPARAM data) {
    auto* out = reinterpret_cast<std::vector<std::uint64_t>*>(data);
    if (hwnd) out->push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return TRUE;
}

BOOL CALLBACK collect_monitor(HMONITOR mon, HDC, LPRECT, LPARAM data) {
    auto* out = reinterpret_cast<std::vector<std::pair<bool, MonitorArea>>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(mon, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    out->push_back({(info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                    MonitorArea{static_cast<int>(r.left), static_cast<int>(r.top),
                                static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)}});
    return TRUE;
}

}  // namespace

WinWindowStack::WinWindowStack() {
    // Rectangles in physical pixels, the same ones the grab reads.  A refusal
    // changes nothing.
    SetProcessDPIAware();
}

std::optional<std::vector<std::uint64_t>> WinWindowStack::top_level() {
    std::vector<std::uint64_t> out;
    if (!EnumWindows(collect, reinterpret_cast<LPARAM>(&out))) return std::nullopt;
    return out;
}

std::uint64_t WinWindowStack::foreground() {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(GetForegroundWindow()));
}

std::optional<bool> WinWindowStack::is_visible(std::uint64_t window) {
    HWND h = to_hwnd(window);
    if (!IsWindow(h)) return std::nullopt;
    return IsWindowVisible(h) != FALSE;
}

std::optional<bool> WinWindowStack::is_minimised(std::uint64_t window) {
    HWND h = to_hwnd(window);
    if (!IsWindow(h)) return std::nullopt;
    return IsIconic(h) != FALSE;
}

std::optional<bool> WinWindowStack::is_cloaked(std::uint64_t window) {
    auto fn = dwm_get_attribute();
    if (!fn) return false;
    DWORD cloaked = 0;
    return fn(to_hwnd(window), kDwmwaCloaked, &cloaked, sizeof cloaked) == S_OK && cloaked != 0;
}

std::optional<ScreenRect> WinWindowStack::rect(std::uint64_t window) {
    HWND h = to_hwnd(window);
    // The plain window rectangle includes an invisible resize border that
    // shows what is behind it; the frame bounds do not.
    if (auto fn = dwm_get_attribute()) {
        RECT r{};
        if (fn(h, kDwmwaExtendedFrameBounds, &r, sizeof r) == S_OK && r.right > r.left && r.bottom > r.top)
            return from_rect(r);
    }
    RECT r{};
    if (GetWindowRect(h, &r)) return from_rect(r);
    return std::nullopt;
}

std::optional<WindowOpacity> WinWindowStack::opacity(std::uint64_t window) {
    HWND h = to_hwnd(window);
    SetLastError(0);
    const auto ex = static_cast<std::uint32_t>(GetWindowLongW(h, GWL_EXSTYLE));
    if (ex == 0 && GetLastError() != 0) return std::nullopt;
    if (ex & WS_EX_LAYERED) {
        COLORREF key = 0;
        BYTE alpha = 255;
        DWORD flags = 0;
        // A window drawn with its own per-pixel transparency cannot be read
        // from outside.
        if (!GetLayeredWindowAttributes(h, &key, &alpha, &flags)) return WindowOpacity::SeeThrough;
        if ((flags & LWA_ALPHA) && alpha == 0) return WindowOpacity::Invisible;
        if (flags & LWA_COLORKEY) return WindowOpacity::SeeThrough;
        if ((flags & LWA_ALPHA) && alpha < 255) return WindowOpacity::SeeThrough;
    }
    if (ex & WS_EX_TRANSPARENT) return WindowOpacity::SeeThrough;
    if ((ex & kWsExNoRedirectionBitmap) && (ex & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)))
        return WindowOpacity::SeeThrough;
    return WindowOpacity::Opaque;
}

std::optional<std::int64_t> WinWindowStack::pid(std::uint64_t window) {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(to_hwnd(window), &pid) || pid == 0) return std::nullopt;
    return static_cast<std::int64_t>(pid);
}

std::optional<std::string> WinWindowStack::title(std::uint64_t window) {
    HWND h = to_hwnd(window);
    if (!IsWindow(h)) return std::nullopt;
    const int n = GetWindowTextLengthW(h);
    if (n <= 0) return std::string();
    std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(h, buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return narrow(buf);
}

std::optional<bool> WinWindowStack::is_tool_window(std::uint64_t window) {
    HWND h = to_hwnd(window);
    if (!IsWindow(h)) return std::nullopt;
    return (static_cast<std::uint32_t>(GetWindowLongW(h, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW) != 0;
}

std::optional<ScreenRect> WinWindowStack::work_area(std::uint64_t window) {
    HMONITOR mon = MonitorFromWindow(to_hwnd(window), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!mon || !GetMonitorInfoW(mon, &info)) return std::nullopt;
    return from_rect(info.rcWork);
}

std::optional<std::string> WinWindowStack::process_name(std::int64_t pid) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!p) return std::nullopt;
    wchar_t buf[MAX_PATH * 2];
    DWORD n = MAX_PATH * 2;
    const BOOL ok = QueryFullProcessImageNameW(p, 0, buf, &n);
    CloseHandle(p);
    if (!ok || n == 0) return std::nullopt;
    std::wstring path(buf, n);
    const auto slash = path.find_last_of(L"\\/");
    return narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::vector<MonitorArea> WinScreenGrabber::monitors() {
    std::vector<MonitorArea> out;
    out.push_back({GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                   GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    std::vector<std::pair<bool, MonitorArea>> mons;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&mons));
    for (const auto& [primary, m] : mons)
        if (primary) out.push_back(m);
    for (const auto& [primary, m] : mons)
        if (!primary) out.push_back(m);
    if (out.front().width <= 0 || out.front().height <= 0) return {};
    return out;
}

std::optional<ScreenImage> WinScreenGrabber::grab(const MonitorArea& area) {
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    HDC screen = GetDC(nullptr);
    if (!screen) return std::nullopt;
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, area.width, area.height);
    std::optional<ScreenImage> out;
    if (mem && bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        if (BitBlt(mem, 0, 0, area.width, area.height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = area.width;
            bi.bmiHeader.biHeight = -area.height;  // rows top to bottom
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            ScreenImage img;
            img.width = area.width;
            img.height = area.height;
            img.bgra.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4);
            SelectObject(mem, old);
            if (GetDIBits(mem, bmp, 0, static_cast<UINT>(area.height), img.bgra.data(), &bi, DIB_RGB_COLORS) ==
                area.height) {
                for (std::size_t i = 3; i < img.bgra.size(); i += 4) img.bgra[i] = 0xFF;
                out = std::move(img);
            }
        } else {
            SelectObject(mem, old);
        }
    }
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return out;
}

bool WinCaptureProtection::is_supported() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                          reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                    : nullptr;
    if (!fn) return false;
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (fn(&v) != 0) return false;
    return v.dwMajorVersion > 10 || (v.dwMajorVersion == 10 && v.dwBuildNumber >= 19041);
}

bool WinCaptureProtection::set_window_capture_protection(std::uint64_t window, bool enabled) {
    if (window == 0) return false;
    using SetAffinityFn = BOOL(WINAPI*)(HWND, DWORD);
    static SetAffinityFn fn = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        return user ? reinterpret_cast<SetAffinityFn>(
                          reinterpret_cast<void*>(GetProcAddress(user, "SetWindowDisplayAffinity")))
                    : nullptr;
    }();
    if (!fn) return false;
    return fn(to_hwnd(window), enabled ? kWdaExcludeFromCapture : kWdaNone) != FALSE;
}

}  // namespace orvane::os::win_backend
