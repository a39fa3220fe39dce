#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "oslayer/windows/win_backend.h"

namespace orvane::os::win_backend {

InstanceLock WinInstanceGuard::try_lock(const std::string&, const std::string& name) {
    if (held_) return InstanceLock::Acquired;
    if (name.empty()) return InstanceLock::Unavailable;
    HANDLE h = CreateMutexW(nullptr, FALSE, widen(name).c_str());
    if (!h) return InstanceLock::Unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return InstanceLock::HeldElsewhere;
    }
    held_ = h;  // never closed: the mutex lives as long as this process
    return InstanceLock::Acquired;
}

}  // namespace orvane::os::win_backend
