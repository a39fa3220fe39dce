// Two properties of a window the program shows over other programs' work
// (the teleprompter): kept out of screen captures and shares while the
// person still sees it, and letting the mouse pass through to whatever is
// behind it.  Handles are the window system's own (HWND, X window id).
#pragma once

#include <cstdint>

namespace orvane::os {

class OverlayWindow {
public:
    virtual ~OverlayWindow() = default;
    // Keeps the window out of (or lets it back into) screen captures.  True
    // when the system took it; false for handle 0 and where the system has
    // no such thing (X11: every client may read the screen).
    virtual bool set_capture_excluded(std::uint64_t window, bool excluded) = 0;
    // On: every click and wheel turn over the window, its controls
    // included, goes to the window behind it.  Off: the window takes them
    // again.  True when the system took it; false for handle 0.
    virtual bool set_click_through(std::uint64_t window, bool on) = 0;
};

// The facility in use: the real one of this build, or the fake a test
// installed (set_overlay_window(nullptr) goes back to the real one).
OverlayWindow& overlay_window();
void set_overlay_window(OverlayWindow* ow);
// The real backend (created on first use, lives for the process).
OverlayWindow& native_overlay_window();

}  // namespace orvane::os
