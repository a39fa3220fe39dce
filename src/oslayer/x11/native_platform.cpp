#include "oslayer/x11/screen_backend.h"
#include "oslayer/x11/linux_backend.h"

namespace orvane::os {

Platform& native_platform() {
    static linux_backend::LinuxSystem system;
    static linux_backend::SecretServiceStore credentials;
    static linux_backend::LinuxProcesses processes;
    static linux_backend::LinuxHostsFile hosts;
    static linux_backend::LinuxMachineChecks machine;
    static linux_backend::DesktopEntryApps installed_apps;
    static linux_backend::X11Presence presence;
    static linux_backend::X11WindowStack window_stack;
    static linux_backend::X11ScreenGrabber screen_grabber;
    static linux_backend::X11CaptureProtection capture_protection;
    static linux_backend::X11WindowMaterial window_material;
    static linux_backend::LinuxInstanceGuard instance;
    static linux_backend::X11WindowPlacement window_placement;
    static linux_backend::X11Compositing compositing;
    static linux_backend::FreedesktopNotices notices;
    static Platform p = [] {
        Platform q;
        q.credentials = &credentials;
        q.system = &system;
        q.processes = &processes;
        q.hosts = &hosts;
        q.machine = &machine;
        q.installed_apps = &installed_apps;
        q.presence = &presence;
        q.window_stack = &window_stack;
        q.screen_grabber = &screen_grabber;
        q.capture_protection = &capture_protection;
        q.window_material = &window_material;
        q.instance = &instance;
        q.window_placement = &window_placement;
        q.compositing = &compositing;
        q.notices = &notices;
        return q;
    }();
    return p;
}

}  // namespace orvane::os
