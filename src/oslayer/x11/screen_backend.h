// The window stack, monitor list, screen grab and capture protection of the
// Linux desktop (X11 with an EWMH window manager).
#pragma once

#include "oslayer/compositing.h"
#include "oslayer/desktop_notices.h"
#include "oslayer/os.h"

namespace orvane::os::linux_backend {

// Front first: the window manager's stacking list reversed; hidden,
// other-desktop, frame and opacity facts from the EWMH properties.  Without a
// window manager the root's children stand in (in their stacking order).
class X11WindowStack final : public WindowStack {
public:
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
    // From the server's events on the root and on the windows of the last
    // reading of the window manager's list.
    std::optional<std::uint64_t> change_count() override;
    void stop_counting_changes() override;
};

// RandR monitors (primary first) after the whole root window; pixels read
// from the root window.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    std::vector<MonitorArea> monitors() override;
    std::optional<ScreenImage> grab(const MonitorArea& area) override;
};

// X11 has no way to keep a window out of another client's capture: every
// client can read the root window, so the switch answers unsupported (and
// is greyed out).  The windows asked to be kept out are remembered all the
// same, and this program's own screen grab paints them black.
class X11CaptureProtection final : public CaptureProtection {
public:
    bool is_supported() override { return false; }
    bool set_window_capture_protection(std::uint64_t window, bool enabled) override;
};

// X11 window managers have no backdrop material, caption colour, corner or
// border attribute a program could set.
class X11WindowMaterial final : public WindowMaterial {
public:
    bool backdrop_supported() override { return false; }
    bool set_attribute(std::uint64_t, int, std::uint32_t) override { return false; }
};

// A compositing manager is the owner of the screen's _NET_WM_CM_S<n>
// selection; its changes come as XFixes selection events on the shared
// connection.  Without a display the answer is yes (nothing is drawn).
class X11Compositing final : public Compositing {
public:
    bool active(int screen) override;
    std::uint64_t changes() override;
    int wake_descriptor() override;
};

// org.freedesktop.Notifications on the session bus, asked on a thread of
// its own (desktop_surfaces.cpp).
class FreedesktopNotices final : public DesktopNotices {
public:
    void show(const DesktopNotice& notice, std::function<void(bool shown)> answer) override;
};

// X11 gives no opinion on where a card landed: the toolkit's own check of
// the window against its screen is the whole check here.
class X11WindowPlacement final : public WindowPlacement {
public:
    PlacementOpinion card_on_monitor(std::uint64_t, const CardInWindow&, const std::string&) override {
        return PlacementOpinion::NoAnswer;
    }
};

}  // namespace orvane::os::linux_backend
