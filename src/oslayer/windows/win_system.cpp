#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_screen.h"

namespace orvane::os::win_backend {

std::int64_t WinSystem::process_id() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

std::string WinSystem::user_name() {
    wchar_t buf[257];
    DWORD n = 257;
    if (!GetUserNameW(buf, &n) || n == 0) return {};
    return narrow(std::wstring(buf, n - 1));
}

std::optional<std::uint64_t> WinSystem::free_disk_bytes(const std::string& path) {
    ULARGE_INTEGER avail{};
    if (!GetDiskFreeSpaceExW(widen(path).c_str(), &avail, nullptr, nullptr)) return std::nullopt;
    return static_cast<std::uint64_t>(avail.QuadPart);
}

}  // namespace orvane::os::win_backend

namespace orvane::os {

Platform& native_platform() {
    static win_backend::WinSystem system;
    static win_backend::WinCredentialStore credentials;
    static Platform p{&credentials, &system};

    // Window stack and screen grab.
    static win_backend::WinWindowStack window_stack;
    static win_backend::WinScreenGrabber screen_grabber;
    static win_backend::WinCaptureProtection capture_protection;
    static const bool screen_wired = [] {
        p.window_stack = &window_stack;
        p.screen_grabber = &screen_grabber;
        p.capture_protection = &capture_protection;
        return true;
    }();
    (void)screen_wired;
    return p;
}

}  // namespace orvane::os
