// The foreground window, the full-screen tests and idle time on an X11
// desktop.  The window in front is the window manager's _NET_ACTIVE_WINDOW;
// without a window manager that publishes it, the window holding the input
// focus.  Its process comes from _NET_WM_PID, or for clients that do not set
// it, from the X server's own record of the client (X-Resource extension).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

// ---------------------------------------------------------------- errors
//
// Xlib's default error handler ends the process.  A window can vanish
// between two requests at any time, so errors on our own connections are
// swallowed (the calls then answer failure, which every caller checks);
// errors on other connections of the process go to the handler that was
// there before.
std::mutex g_displays_mu;
std::set<Display*> g_our_displays;
XErrorHandler g_previous_handler = nullptr;

int on_x_error(Display* dpy, XErrorEvent* ev) {
    bool ours = false;
    {
        std::lock_guard lock(g_displays_mu);
        ours = g_our_displays.count(dpy) > 0;
    }
    if (ours) return 0;
    return g_previous_handler ? g_previous_handler(dpy, ev) : 0;
}

// A lost connection (the X server went away) must not end the program: the
// connection is marked broken and reopened at a later reading.  Lost
// connections of others go to the handler that was there before.
XIOErrorHandler g_previous_io_handler = nullptr;

int on_x_io_error(Display* dpy) {
    bool ours = false;
    {
        std::lock_guard lock(g_displays_mu);
        ours = g_our_displays.count(dpy) > 0;
    }
    if (ours) return 0;
    return g_previous_io_handler ? g_previous_io_handler(dpy) : 0;
}

void on_io_error_exit(Display*, void* data) {
    *static_cast<bool*>(data) = true;
}

void install_error_handler_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        g_previous_handler = XSetErrorHandler(on_x_error);
        g_previous_io_handler = XSetIOErrorHandler(on_x_io_error);
    });
}

// ------------------------------------------------------------ properties

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~Property() {
        if (data) XFree(data);
    }
};

bool get_property(Display* dpy, Window w, Atom name, Atom type, long max_items, Property& p) {
    unsigned long after = 0;
    const int rc = XGetWindowProperty(dpy, w, name, 0, max_items, False, type, &p.type, &p.format,
                                      &p.count, &after, &p.data);
    return rc == Success && p.type != None && p.data != nullptr;
}

std::optional<unsigned long> get_cardinal32(Display* dpy, Window w, Atom name, Atom type) {
    Property p;
    if (!get_property(dpy, w, name, type, 1, p) || p.format != 32 || p.count < 1) return std::nullopt;
    return reinterpret_cast<unsigned long*>(p.data)[0];  // format 32 arrives as longs
}

std::string latin1_to_utf8(const unsigned char* s, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// --------------------------------------------------------------- UTF-8

std::string repair_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < s.size()) {
        const unsigned char c = byte(i);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if (ok) {
            static const std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= min_for_len[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
        }
    }
    return out;
}

// ------------------------------------------------------------ connection

struct X11Presence::Connection {
    Display* dpy = nullptr;
    Window root = None;
    bool broken = false;
    bool has_screensaver = false;
    bool has_xres = false;
    bool has_randr = false;
    XScreenSaverInfo* ss_info = nullptr;
    Atom net_active_window = None, net_wm_pid = None, net_wm_name = None, utf8_string = None,
         net_frame_extents = None, net_wm_window_type = None, type_desktop = None, type_dock = None,
         compound_text = None;

    ~Connection() {
        if (ss_info) XFree(ss_info);
        if (dpy) {
            {
                std::lock_guard lock(g_displays_mu);
                g_our_displays.erase(dpy);
            }
            XCloseDisplay(dpy);
        }
    }

    // The frame rectangle of a client window in root coordinates: its own
    // area plus the decorations the window manager draws around it.
    std::optional<ScreenRect> frame_rect(Window w) const {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, w, &a)) return std::nullopt;
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child)) return std::nullopt;
        long left = 0, right = 0, top = 0, bottom = 0;
        Property p;
        if (get_property(dpy, w, net_frame_extents, XA_CARDINAL, 4, p) && p.format == 32 && p.count == 4) {
            const auto* v = reinterpret_cast<long*>(p.data);
            left = v[0];
            right = v[1];
            top = v[2];
            bottom = v[3];
        }
        return ScreenRect{x - static_cast<int>(left), y - static_cast<int>(top),
                          x + a.width + static_cast<int>(right), y + a.height + static_cast<int>(bottom)};
    }

    // The full rectangle of the monitor that holds most of `r` (the nearest
    // one when it is on none).
    ScreenRect monitor_for(const ScreenRect& r) const {
        ScreenRect whole{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
        if (!has_randr) return whole;
        int n = 0;
        XRRMonitorInfo* mons = XRRGetMonitors(dpy, root, True, &n);
        if (!mons) return whole;
        ScreenRect best = whole;
        long best_area = -1;
        long best_distance = -1;
        for (int i = 0; i < n; ++i) {
            const ScreenRect m{mons[i].x, mons[i].y, mons[i].x + mons[i].width, mons[i].y + mons[i].height};
            const long w = std::max(0, std::min(r.right, m.right) - std::max(r.left, m.left));
            const long h = std::max(0, std::min(r.bottom, m.bottom) - std::max(r.top, m.top));
            const long area = w * h;
            const long dx = ((r.left + r.right) - (m.left + m.right)) / 2;
            const long dy = ((r.top + r.bottom) - (m.top + m.bottom)) / 2;
            const long distance = dx * dx + dy * dy;
            if (area > best_area || (area == best_area && area == 0 && distance < best_distance)) {
                best = m;
                best_area = area;
                best_distance = distance;
            }
        }
        XRRFreeMonitors(mons);
        return best;
    }

    bool has_type(Window w, Atom wanted) const {
        Property p;
        if (!get_property(dpy, w, net_wm_window_type, XA_ATOM, 32, p) || p.format != 32) return false;
        const auto* atoms = reinterpret_cast<Atom*>(p.data);
        return std::find(atoms, atoms + p.count, wanted) != atoms + p.count;
    }

    // The foreground window: 0 when there is none.
    Window active_window() const {
        Property p;
        if (get_property(dpy, root, net_active_window, XA_WINDOW, 1, p)) {
            if (p.format != 32 || p.count < 1) return None;
            return static_cast<Window>(reinterpret_cast<unsigned long*>(p.data)[0]);
        }
        // No window manager publishes the active window: take the focus and
        // walk up to its top-level window.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == None || focus == PointerRoot) return None;
        Window w = focus;
        for (int depth = 0; depth < 64; ++depth) {
            Window root_ret = None, parent = None;
            Window* children = nullptr;
            unsigned int nchildren = 0;
            if (!XQueryTree(dpy, w, &root_ret, &parent, &children, &nchildren)) return None;
            if (children) XFree(children);
            if (parent == root_ret || parent == None) return w;
            w = parent;
        }
        return None;
    }

    std::int64_t window_pid(Window w) const {
        if (auto pid = get_cardinal32(dpy, w, net_wm_pid, XA_CARDINAL); pid && *pid > 0)
            return static_cast<std::int64_t>(*pid);
        if (!has_xres) return 0;
        XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
        long n = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds(dpy, 1, &spec, &n, &values) != Success) return 0;
        std::int64_t pid = 0;
        for (long i = 0; i < n && pid <= 0; ++i)
            if (values[i].spec.mask & XRES_CLIENT_ID_PID_MASK) pid = XResGetClientPid(&values[i]);
        XResClientIdsDestroy(n, values);
        return pid > 0 ? pid : 0;
    }

    std::string title(Window w) const {
        {
            Property p;
            if (get_property(dpy, w, net_wm_name, utf8_string, 1 << 16, p) && p.format == 8)
                return repair_utf8(std::string(reinterpret_cast<char*>(p.data), p.count));
        }
        Property p;
        if (!get_property(dpy, w, XA_WM_NAME, AnyPropertyType, 1 << 16, p) || p.format != 8) return {};
        if (p.type == XA_STRING) return latin1_to_utf8(p.data, p.count);
        if (p.type == utf8_string) return repair_utf8(std::string(reinterpret_cast<char*>(p.data), p.count));
        if (p.type == compound_text) {
            XTextProperty tp{p.data, p.type, p.format, p.count};
            char** list = nullptr;
            int n = 0;
            std::string out;
            if (Xutf8TextPropertyToTextList(dpy, &tp, &list, &n) >= Success && list) {
                if (n > 0 && list[0]) out = list[0];
                XFreeStringList(list);
            }
            return repair_utf8(out);
        }
        return {};
    }

    bool fullscreen_within_pixel(Window w) const {
        if (w == None || w == root || has_type(w, type_desktop) || has_type(w, type_dock)) return false;
        const auto r = frame_rect(w);
        return r && covers_monitor_within_pixel(*r, monitor_for(*r));
    }

    bool fullscreen_exact(Window w) const {
        if (w == None || w == root || has_type(w, type_desktop)) return false;
        const auto r = frame_rect(w);
        return r && covers_monitor_exactly(*r, monitor_for(*r));
    }
};

X11Presence::X11Presence(std::string display_name, std::string pactl)
    : display_name_(std::move(display_name)), pactl_(std::move(pactl)) {}

X11Presence::~X11Presence() = default;

X11Presence::Connection* X11Presence::connection() {
    if (conn_ && conn_->broken) {
        note_failure("x11-connection-lost");
        conn_.reset();
    }
    if (conn_) return conn_.get();
    const auto now = std::chrono::steady_clock::now();
    if (now < next_open_try_) return nullptr;
    next_open_try_ = now + std::chrono::seconds(5);

    install_error_handler_once();
    const char* name = display_name_.empty() ? nullptr : display_name_.c_str();
    Display* dpy = XOpenDisplay(name);
    if (!dpy) {
        note_failure("x11-display");
        return nullptr;
    }
    auto c = std::make_unique<Connection>();
    c->dpy = dpy;
    {
        std::lock_guard lock(g_displays_mu);
        g_our_displays.insert(dpy);
    }
    XSetIOErrorExitHandler(dpy, on_io_error_exit, &c->broken);
    c->root = DefaultRootWindow(dpy);
    int ev = 0, err = 0;
    c->has_screensaver = XScreenSaverQueryExtension(dpy, &ev, &err);
    if (c->has_screensaver) c->ss_info = XScreenSaverAllocInfo();
    int major = 1, minor = 2;
    c->has_xres = XResQueryExtension(dpy, &ev, &err) && XResQueryVersion(dpy, &major, &minor) &&
                  (major > 1 || (major == 1 && minor >= 2));
    c->has_randr = XRRQueryExtension(dpy, &ev, &err);
    const char* names[] = {"_NET_ACTIVE_WINDOW",         "_NET_WM_PID",
                           "_NET_WM_NAME",               "UTF8_STRING",
                           "_NET_FRAME_EXTENTS",         "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
                           "COMPOUND_TEXT"};
    Atom atoms[9];
    XInternAtoms(dpy, const_cast<char**>(names), 9, False, atoms);
    c->net_active_window = atoms[0];
    c->net_wm_pid = atoms[1];
    c->net_wm_name = atoms[2];
    c->utf8_string = atoms[3];
    c->net_frame_extents = atoms[4];
    c->net_wm_window_type = atoms[5];
    c->type_desktop = atoms[6];
    c->type_dock = atoms[7];
    c->compound_text = atoms[8];
    conn_ = std::move(c);
    return conn_.get();
}

std::optional<ForegroundWindow> X11Presence::foreground() {
    const auto own = static_cast<std::int64_t>(::getpid());
    ForegroundWindow r;
    {
        std::lock_guard lock(mu_);
        Connection* c = connection();
        if (!c) return std::nullopt;
        const Window w = c->active_window();
        if (w == None || w == c->root) return std::nullopt;
        r.hwnd = static_cast<std::uint64_t>(w);
        r.pid = c->window_pid(w);
        if (r.pid <= 0) {
            note_failure("x11-window-pid");
            return std::nullopt;
        }
        if (r.pid == own) return std::nullopt;
        r.window_title = c->title(w);
        r.is_fullscreen = c->fullscreen_within_pixel(w);
    }
    // The name is read after the window: a process that has gone by then
    // gives no record for this reading.
    auto name = process_name(r.pid);
    if (!name) return std::nullopt;
    r.app = repair_utf8(*name);
    if (is_own_process(r.pid, r.app, own)) return std::nullopt;
    return r;
}

bool X11Presence::window_fullscreen(std::uint64_t window) {
    std::lock_guard lock(mu_);
    Connection* c = connection();
    if (!c) return false;
    const Window w = window ? static_cast<Window>(window) : c->active_window();
    return c->fullscreen_within_pixel(w);
}

bool X11Presence::foreground_covers_monitor() {
    std::lock_guard lock(mu_);
    Connection* c = connection();
    if (!c) return false;
    return c->fullscreen_exact(c->active_window());
}

double X11Presence::idle_seconds() {
    std::lock_guard lock(mu_);
    Connection* c = connection();
    if (!c || !c->has_screensaver || !c->ss_info) return 0.0;
    if (!XScreenSaverQueryInfo(c->dpy, c->root, c->ss_info)) {
        note_failure("x11-idle");
        return 0.0;
    }
    return idle_seconds_from_ms(static_cast<std::uint64_t>(c->ss_info->idle));
}

}  // namespace orvane::os::linux_backend
