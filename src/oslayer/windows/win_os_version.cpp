#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "oslayer/os_version.h"

namespace orvane::os {

OsVersion native_os_version() {
    // RtlGetVersion tells the true version; GetVersionEx answers what the
    // program's manifest claims to support.
    OsVersion v;
    v.name = "Windows";
    using RtlGetVersionFn = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        if (auto fn = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))) {
            RTL_OSVERSIONINFOW info{};
            info.dwOSVersionInfoSize = sizeof(info);
            if (fn(&info) == 0) {
                v.major = static_cast<int>(info.dwMajorVersion);
                v.build = static_cast<int>(info.dwBuildNumber);
                v.release = std::to_string(info.dwMajorVersion);
            }
        }
    }
    return v;
}

}  // namespace orvane::os
