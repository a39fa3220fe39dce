#include "oslayer/x11/screen_display.h"

#include <X11/extensions/XRes.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <set>

namespace orvane::os::linux_backend::screen_x11 {

namespace {

// Xlib's default error handler ends the process.  A window can close between
// two requests at any time, so errors on this connection are swallowed (the
// request then answers failure, which every caller checks); errors on other
// connections go to the handler that was installed before.
std::mutex g_ours_mu;
std::set<Display*> g_ours;
XErrorHandler g_previous = nullptr;

int on_x_error(Display* dpy, XErrorEvent* ev) {
    {
        std::lock_guard lock(g_ours_mu);
        if (g_ours.count(dpy)) return 0;
    }
    return g_previous ? g_previous(dpy, ev) : 0;
}

// A lost server must not end the program: the connection is marked broken
// and opened again at a later reading.
void on_io_error_exit(Display*, void* data) { *static_cast<bool*>(data) = true; }

void install_handlers_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        g_previous = XSetErrorHandler(on_x_error);
    });
}

Connection* g_conn = nullptr;

void drop(Connection* c, bool close) {
    if (!c) return;
    {
        std::lock_guard lock(g_ours_mu);
        g_ours.erase(c->dpy);
    }
    // A connection to a server that went away cannot be closed cleanly; it
    // is left as it is (a few bytes) rather than risk the process.
    if (close && !c->broken) XCloseDisplay(c->dpy);
    delete c;
}

Atom intern(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

}  // namespace

std::mutex& mutex() {
    static std::mutex mu;
    return mu;
}

Connection* acquire() {
    const char* env = std::getenv("DISPLAY");
    const std::string name = env ? env : "";
    if (g_conn && (g_conn->broken || g_conn->name != name)) {
        drop(g_conn, true);
        g_conn = nullptr;
    }
    if (g_conn) return g_conn;
    if (name.empty()) return nullptr;
    install_handlers_once();
    Display* dpy = XOpenDisplay(name.c_str());
    if (!dpy) return nullptr;
    auto* c = new Connection;
    c->dpy = dpy;
    c->name = name;
    {
        std::lock_guard lock(g_ours_mu);
        g_ours.insert(dpy);
    }
    XSetIOErrorExitHandler(dpy, on_io_error_exit, &c->broken);
    c->root = DefaultRootWindow(dpy);
    int ev = 0, err = 0;
    c->has_randr = XRRQueryExtension(dpy, &ev, &err);
    int major = 0, minor = 0;
    c->has_xres = XResQueryExtension(dpy, &ev, &err) && XResQueryVersion(dpy, &major, &minor) &&
                  (major > 1 || (major == 1 && minor >= 2));
    Atoms& a = c->atoms;
    a.client_list_stacking = intern(dpy, "_NET_CLIENT_LIST_STACKING");
    a.client_list = intern(dpy, "_NET_CLIENT_LIST");
    a.active_window = intern(dpy, "_NET_ACTIVE_WINDOW");
    a.wm_state_net = intern(dpy, "_NET_WM_STATE");
    a.state_hidden = intern(dpy, "_NET_WM_STATE_HIDDEN");
    a.wm_desktop = intern(dpy, "_NET_WM_DESKTOP");
    a.current_desktop = intern(dpy, "_NET_CURRENT_DESKTOP");
    a.frame_extents = intern(dpy, "_NET_FRAME_EXTENTS");
    a.window_opacity = intern(dpy, "_NET_WM_WINDOW_OPACITY");
    a.wm_pid = intern(dpy, "_NET_WM_PID");
    a.wm_name = intern(dpy, "_NET_WM_NAME");
    a.utf8_string = intern(dpy, "UTF8_STRING");
    a.window_type = intern(dpy, "_NET_WM_WINDOW_TYPE");
    a.workarea = intern(dpy, "_NET_WORKAREA");
    a.wm_state = intern(dpy, "WM_STATE");
    a.type_utility = intern(dpy, "_NET_WM_WINDOW_TYPE_UTILITY");
    a.type_tooltip = intern(dpy, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    a.type_dock = intern(dpy, "_NET_WM_WINDOW_TYPE_DOCK");
    a.type_desktop = intern(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP");
    a.type_toolbar = intern(dpy, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    a.type_menu = intern(dpy, "_NET_WM_WINDOW_TYPE_MENU");
    a.type_dropdown = intern(dpy, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
    a.type_popup = intern(dpy, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    a.type_notification = intern(dpy, "_NET_WM_WINDOW_TYPE_NOTIFICATION");
    g_conn = c;
    return c;
}

bool cardinals(Connection& c, Window w, Atom name, Atom type, std::vector<unsigned long>& out) {
    out.clear();
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(c.dpy, w, name, 0, 4096, False, type, &actual, &format, &count,
                                      &after, &data);
    if (rc != Success) return false;
    if (data && actual == type && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return true;
}

bool text_property(Connection& c, Window w, Atom name, Atom type, std::string& out, bool& present) {
    out.clear();
    present = false;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(c.dpy, w, name, 0, 4096, False, type, &actual, &format, &count,
                                      &after, &data);
    if (rc != Success) return false;
    if (data && actual != None && format == 8) {
        present = true;
        out.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return true;
}

}  // namespace orvane::os::linux_backend::screen_x11
