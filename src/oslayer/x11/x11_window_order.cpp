// Stacking requests go to the window manager as _NET_WM_STATE client
// messages on the root window, the way a client asks for any state change
// of a mapped window; without a window manager nothing stacks windows and
// the request is simply not answered.
#include <X11/Xlib.h>

#include "oslayer/window_order.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os {

namespace {

class X11WindowOrder final : public WindowOrder {
public:
    bool drop_always_on_top(std::uint64_t window) override {
        if (!window) return false;
        return linux_backend::x11::shared_connection().with(
            [window](linux_backend::x11::Connection& c) {
                XEvent ev{};
                ev.xclient.type = ClientMessage;
                ev.xclient.window = static_cast<Window>(window);
                ev.xclient.message_type = XInternAtom(c.dpy, "_NET_WM_STATE", False);
                ev.xclient.format = 32;
                ev.xclient.data.l[0] = 0;  // remove
                ev.xclient.data.l[1] = static_cast<long>(XInternAtom(c.dpy, "_NET_WM_STATE_ABOVE", False));
                ev.xclient.data.l[2] = 0;
                ev.xclient.data.l[3] = 1;  // asked by an application
                linux_backend::x11::ErrorCatch caught(c.dpy);
                const Status sent = XSendEvent(c.dpy, c.root, False,
                                               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
                // Leaving the "above" layer, a window manager may file the
                // window anywhere among the ordinary ones (below the active
                // one, out of sight); it stays at the top of them instead,
                // until the person brings another forward.
                XRaiseWindow(c.dpy, static_cast<Window>(window));
                XSync(c.dpy, False);
                return sent != 0 && caught.count() == 0;
            },
            false);
    }
};

}  // namespace

WindowOrder& native_window_order() {
    static X11WindowOrder order;
    return order;
}

}  // namespace orvane::os
