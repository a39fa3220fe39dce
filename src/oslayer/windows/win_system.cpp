#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "oslayer/windows/win_backend.h"
#include "oslayer/windows/win_screen.h"

namespace orvane::os {

// Windows has no desktop message bus to start.
void settle_session_bus() {}
bool session_bus_present() { return false; }

}  // namespace orvane::os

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
    static win_backend::WinProcesses processes;
    static win_backend::WinHostsFile hosts;
    static win_backend::WinMachineChecks machine;
    static win_backend::StartMenuApps installed_apps;
    static win_backend::WinPresence presence;
    static win_backend::WinWindowStack window_stack;
    static win_backend::WinScreenGrabber screen_grabber;
    static win_backend::WinCaptureProtection capture_protection;
    static win_backend::WinWindowMaterial window_material;
    static win_backend::WinInstanceGuard instance;
    static win_backend::WinWindowPlacement window_placement;
    static win_backend::WinCompositing compositing;
    static Platform p = [] {
        Platform q;
        q.credentials = &credentials;
        q.system = &system;
        q.processes = &processes;
        q.hosts = &hosts;
        q.machine = &machine;
        q.installed_apps = &installed_apps;
        q.presence = &presence;
        q.window_stack = &window_stack;
        q.screen_grabber = &screen_grabber;
        q.capture_protection = &capture_protection;
        q.window_material = &window_material;
        q.instance = &instance;
        q.window_placement = &window_placement;
        q.compositing = &compositing;
        return q;
    }();
    return p;
}

}  // namespace orvane::os
