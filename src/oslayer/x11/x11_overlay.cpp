// Click-through on X11: an empty input shape (X Shape extension) makes the
// server pass every pointer event over the window to the one below; the
// window still draws as before.  Setting the shape to None gives the
// default input area back.  The toolkit's own connection owns the window;
// the shape is a property of the window on the server, so the shared
// connection may set it, for a window of this process only (a handle from
// another window system must never reach someone else's window).
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include "oslayer/overlay_window.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os::linux_backend {

// X11 cannot keep a window out of another client's capture (answers
// false); click-through as above.
class X11OverlayWindow final : public OverlayWindow {
public:
    bool set_capture_excluded(std::uint64_t, bool) override { return false; }
    bool set_click_through(std::uint64_t window, bool on) override;
};

bool X11OverlayWindow::set_click_through(std::uint64_t window, bool on) {
    if (window == 0) return false;
    return x11::shared_connection().with(
        [&](x11::Connection& c) {
            int event_base = 0;
            int error_base = 0;
            if (!XShapeQueryExtension(c.dpy, &event_base, &error_base)) return false;
            const auto w = static_cast<::Window>(window);
            const std::optional<std::int64_t> pid = c.window_pid(w);
            if (!pid || *pid != static_cast<std::int64_t>(::getpid())) return false;
            x11::ErrorCatch errors(c.dpy);
            if (on)
                XShapeCombineRectangles(c.dpy, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
            else
                XShapeCombineMask(c.dpy, w, ShapeInput, 0, 0, None, ShapeSet);
            XSync(c.dpy, False);
            return errors.count() == 0;
        },
        false);
}

}  // namespace orvane::os::linux_backend

namespace orvane::os {

OverlayWindow& native_overlay_window() {
    static linux_backend::X11OverlayWindow ow;
    return ow;
}

}  // namespace orvane::os
