// The teleprompter's window operations on Win32: kept out of captures by
// its display affinity, and click-through by the transparent extended
// style (with the layered one, which transparency needs).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "oslayer/overlay_window.h"

namespace orvane::os::win_backend {

namespace {

constexpr DWORD kAffinityNone = 0x0;
constexpr DWORD kAffinityExcludeFromCapture = 0x11;
constexpr int kExStyleIndex = -20;
constexpr LONG kExTransparent = 0x20;
constexpr LONG kExLayered = 0x80000;

HWND to_hwnd(std::uint64_t w) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w)); }

}  // namespace

class WinOverlayWindow final : public OverlayWindow {
public:
    bool set_capture_excluded(std::uint64_t window, bool excluded) override;
    bool set_click_through(std::uint64_t window, bool on) override;
};

bool WinOverlayWindow::set_capture_excluded(std::uint64_t window, bool excluded) {
    if (window == 0) return false;
    using SetAffinityFn = BOOL(WINAPI*)(HWND, DWORD);
    static SetAffinityFn fn = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        return user ? reinterpret_cast<SetAffinityFn>(
                          reinterpret_cast<void*>(GetProcAddress(user, "SetWindowDisplayAffinity")))
                    : nullptr;
    }();
    if (!fn) return false;
    return fn(to_hwnd(window), excluded ? kAffinityExcludeFromCapture : kAffinityNone) != FALSE;
}

bool WinOverlayWindow::set_click_through(std::uint64_t window, bool on) {
    if (window == 0) return false;
    HWND hwnd = to_hwnd(window);
    SetLastError(0);
    const LONG style = GetWindowLongW(hwnd, kExStyleIndex);
    if (style == 0 && GetLastError() != 0) return false;
    // Turning it off takes away only the transparent bit: the layered one
    // also carries the window's opacity and stays.
    const LONG next = on ? (style | kExTransparent | kExLayered) : (style & ~kExTransparent);
    SetLastError(0);
    const LONG before = SetWindowLongW(hwnd, kExStyleIndex, next);
    return !(before == 0 && GetLastError() != 0);
}

}  // namespace orvane::os::win_backend

namespace orvane::os {

OverlayWindow& native_overlay_window() {
    static win_backend::WinOverlayWindow ow;
    return ow;
}

}  // namespace orvane::os
