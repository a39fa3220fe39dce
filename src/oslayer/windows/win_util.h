// Small Win32 helpers the backend's files share.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace orvane::os::win_backend {

// A kernel handle closed when it goes out of scope; INVALID_HANDLE_VALUE
// reads as none.
struct Handle {
    HANDLE h = nullptr;
    explicit Handle(HANDLE v = nullptr) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
    ~Handle() {
        if (h) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit operator bool() const { return h != nullptr; }
};

// The system folder (System32); its usual place when it cannot be read.
std::wstring system_folder();

}  // namespace orvane::os::win_backend
