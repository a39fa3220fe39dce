#include <windows.h>

#include <cstdint>

#include "oslayer/window_order.h"

namespace orvane::os {

namespace {

class WinWindowOrder final : public WindowOrder {
public:
    bool drop_always_on_top(std::uint64_t window) override {
        if (!window) return false;
        HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
        return SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != 0;
    }
};

}  // namespace

WindowOrder& native_window_order() {
    static WinWindowOrder order;
    return order;
}

}  // namespace orvane::os
