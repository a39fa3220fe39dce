// Window material: the Desktop Window Manager's attributes of a window.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "oslayer/windows/win_screen.h"

namespace orvane::os::win_backend {

namespace {

using DwmSetWindowAttributeFn = LONG(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

DwmSetWindowAttributeFn dwm_setter() {
    static DwmSetWindowAttributeFn fn = [] {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm ? reinterpret_cast<DwmSetWindowAttributeFn>(
                         reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
                   : nullptr;
    }();
    return fn;
}

}  // namespace

bool WinWindowMaterial::backdrop_supported() {
    // Worked out once: the system's version does not change while we run.
    static const bool supported = [] {
        using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                              reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                        : nullptr;
        if (!fn) return false;
        OSVERSIONINFOW v{};
        v.dwOSVersionInfoSize = sizeof v;
        if (fn(&v) != 0) return false;
        return backdrop_supported_for(static_cast<int>(v.dwMajorVersion), static_cast<int>(v.dwBuildNumber));
    }();
    return supported;
}

bool WinWindowMaterial::set_attribute(std::uint64_t window, int attribute, std::uint32_t value) {
    if (window == 0) return false;
    DwmSetWindowAttributeFn fn = dwm_setter();
    if (!fn) return false;
    const DWORD v = value;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    return fn(hwnd, static_cast<DWORD>(attribute), &v, sizeof v) == 0;
}

}  // namespace orvane::os::win_backend
