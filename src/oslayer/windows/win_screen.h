// The window stack, monitor list, screen grab and capture protection of Win32.
#pragma once

#include "oslayer/compositing.h"
#include "oslayer/os.h"

namespace orvane::os::win_backend {

class WinWindowStack final : public WindowStack {
public:
    WinWindowStack();
    std::optional<std::vector<std::uint64_t>> top_level() override;
    std::uint64_t foreground() override;
    std::optional<bool> is_visible(std::uint64_t window) override;
    std::optional<bool> is_minimised(std::uint64_t window) override;
    std::optional<bool> is_cloaked(std::uint64_t window) override;
    std::optional<ScreenRect> rect(std::uint64_t window) override;
    std::optional<WindowOpacity> opacity(std::uint64_t window) override;
    std::optional<std::int64_t> pid(std::uint64_t window) override;
    std::optional<std::string> title(std::uint64_t window) override;
    std::optional<bool> is_tool_window(std::uint64_t window) override;
    std::optional<ScreenRect> work_area(std::uint64_t window) override;
    std::optional<std::string> process_name(std::int64_t pid) override;
};

class WinScreenGrabber final : public ScreenGrabber {
public:
    std::vector<MonitorArea> monitors() override;
    std::optional<ScreenImage> grab(const MonitorArea& area) override;
};

class WinCaptureProtection final : public CaptureProtection {
public:
    bool is_supported() override;
    bool set_window_capture_protection(std::uint64_t window, bool enabled) override;
};

// Desktop Window Manager attributes through dwmapi (loaded at run time, so
// the program still starts where the library is missing).
// The Desktop Window Manager composites every window from Windows 8 on (it
// cannot be switched off there), so the answer never changes.
class WinCompositing final : public Compositing {
public:
    bool active(int) override { return true; }
    std::uint64_t changes() override { return 1; }
    int wake_descriptor() override { return -1; }
};

class WinWindowMaterial final : public WindowMaterial {
public:
    bool backdrop_supported() override;
    bool set_attribute(std::uint64_t window, int attribute, std::uint32_t value) override;
};

}  // namespace orvane::os::win_backend
