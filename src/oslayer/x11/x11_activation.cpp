// Activation on X11: the window manager decides focus, so the program asks
// it with a _NET_ACTIVE_WINDOW client message on the root window.
#include <X11/Xlib.h>

#include "oslayer/window_activation.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os {

bool native_activate_window(std::uint64_t window) {
    if (window == 0) return false;
    return linux_backend::x11::shared_connection().with([&](linux_backend::x11::Connection& c) -> bool {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = static_cast<Window>(window);
        ev.xclient.message_type = c.atoms.active_window;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1;  // an ordinary application asks
        ev.xclient.data.l[1] = CurrentTime;
        const Status sent =
            XSendEvent(c.dpy, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XFlush(c.dpy);
        return sent != 0;
    });
}

}  // namespace orvane::os
