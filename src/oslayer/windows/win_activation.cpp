#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "oslayer/window_activation.h"

namespace orvane::os {

bool native_activate_window(std::uint64_t window) {
    HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    if (!h || !IsWindow(h)) return false;
    BringWindowToTop(h);
    return SetForegroundWindow(h) != FALSE;
}

}  // namespace orvane::os
