#include "oslayer/x11/linux_backend.h"
#include "oslayer/x11/screen_backend.h"

namespace orvane::os {

Platform& native_platform() {
    static linux_backend::LinuxSystem system;
    static linux_backend::SecretServiceStore credentials;
    static Platform p{&credentials, &system};

    // Window stack and screen grab.
    static linux_backend::X11WindowStack window_stack;
    static linux_backend::X11ScreenGrabber screen_grabber;
    static linux_backend::X11CaptureProtection capture_protection;
    static const bool screen_wired = [] {
        p.window_stack = &window_stack;
        p.screen_grabber = &screen_grabber;
        p.capture_protection = &capture_protection;
        return true;
    }();
    (void)screen_wired;
    return p;
}

}  // namespace orvane::os
