// The overlay window operations for tests: every call recorded in order,
// with what each window holds now; a system without capture exclusion (as
// X11) or one that refuses both can be scripted.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "oslayer/overlay_window.h"

namespace orvane::os::fake {

class FakeOverlayWindow final : public OverlayWindow {
public:
    enum class Op { CaptureExcluded, ClickThrough };
    struct Call {
        Op op = Op::CaptureExcluded;
        std::uint64_t window = 0;
        bool on = false;
        bool operator==(const Call&) const = default;
    };
    bool capture_supported = true;  // false: answers as X11 does
    bool accept = true;             // false: the system refuses both
    std::vector<Call> calls;
    std::map<std::uint64_t, bool> excluded;       // per window, the last state taken
    std::map<std::uint64_t, bool> click_through;  // per window, the last state taken

    bool set_capture_excluded(std::uint64_t window, bool on) override {
        calls.push_back({Op::CaptureExcluded, window, on});
        if (window == 0 || !capture_supported || !accept) return false;
        excluded[window] = on;
        return true;
    }
    bool set_click_through(std::uint64_t window, bool on) override {
        calls.push_back({Op::ClickThrough, window, on});
        if (window == 0 || !accept) return false;
        click_through[window] = on;
        return true;
    }
};

// Installs a fake while it lives.
class ScopedOverlayWindow {
public:
    explicit ScopedOverlayWindow(OverlayWindow* ow) { set_overlay_window(ow); }
    ~ScopedOverlayWindow() { set_overlay_window(nullptr); }
    ScopedOverlayWindow(const ScopedOverlayWindow&) = delete;
    ScopedOverlayWindow& operator=(const ScopedOverlayWindow&) = delete;
};

}  // namespace orvane::os::fake
