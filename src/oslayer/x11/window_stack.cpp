#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "oslayer/x11/linux_backend.h"
#include "oslayer/x11/screen_backend.h"
#include "oslayer/x11/screen_display.h"

namespace orvane::os::linux_backend {

using namespace screen_x11;

namespace {

// Runs fn(connection, window) under the connection lock; nullopt without a
// display.
template <class F>
auto with_window(std::uint64_t window, F&& fn) -> decltype(fn(std::declval<Connection&>(), Window{})) {
    std::lock_guard lock(mutex());
    Connection* c = acquire();
    if (!c || window == 0) return std::nullopt;
    return fn(*c, static_cast<Window>(window));
}

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// The client-area geometry in root coordinates plus the frame the window
// manager drew around it.
std::optional<ScreenRect> frame_rect(Connection& c, Window w) {
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(c.dpy, w, &attr)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(c.dpy, w, c.root, 0, 0, &x, &y, &child)) return std::nullopt;
    ScreenRect r{x, y, x + attr.width, y + attr.height};
    std::vector<unsigned long> ext;
    if (cardinals(c, w, c.atoms.frame_extents, XA_CARDINAL, ext) && ext.size() >= 4) {
        // left, right, top, bottom
        r.left -= static_cast<int>(ext[0]);
        r.right += static_cast<int>(ext[1]);
        r.top -= static_cast<int>(ext[2]);
        r.bottom += static_cast<int>(ext[3]);
    }
    return r;
}

std::vector<ScreenRect> monitor_rects(Connection& c) {
    std::vector<ScreenRect> out;
    if (c.has_randr) {
        int n = 0;
        XRRMonitorInfo* mons = XRRGetMonitors(c.dpy, c.root, True, &n);
        for (int i = 0; mons && i < n; ++i)
            out.push_back({mons[i].x, mons[i].y, mons[i].x + mons[i].width, mons[i].y + mons[i].height});
        if (mons) XRRFreeMonitors(mons);
    }
    if (out.empty()) {
        const int s = DefaultScreen(c.dpy);
        out.push_back({0, 0, DisplayWidth(c.dpy, s), DisplayHeight(c.dpy, s)});
    }
    return out;
}

long long distance_sq(const ScreenRect& m, int x, int y) {
    const long long dx = x < m.left ? m.left - x : (x >= m.right ? x - m.right + 1 : 0);
    const long long dy = y < m.top ? m.top - y : (y >= m.bottom ? y - m.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::vector<std::uint64_t>> X11WindowStack::top_level() {
    std::lock_guard lock(mutex());
    Connection* c = acquire();
    if (!c) return std::nullopt;
    std::vector<unsigned long> list;
    // EWMH lists the stack bottom to top.
    if (!cardinals(*c, c->root, c->atoms.client_list_stacking, XA_WINDOW, list)) return std::nullopt;
    std::vector<std::uint64_t> out;
    if (!list.empty()) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (*it) out.push_back(*it);
        return out;
    }
    // No window manager: the root's children, also bottom to top.
    Window root_ret = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(c->dpy, c->root, &root_ret, &parent, &children, &n)) return std::nullopt;
    for (unsigned int i = n; i-- > 0;)
        if (children[i]) out.push_back(children[i]);
    if (children) XFree(children);
    return out;
}

std::uint64_t X11WindowStack::foreground() {
    std::lock_guard lock(mutex());
    Connection* c = acquire();
    if (!c) return 0;
    std::vector<unsigned long> v;
    if (cardinals(*c, c->root, c->atoms.active_window, XA_WINDOW, v) && !v.empty()) return v[0];
    return 0;
}

std::optional<bool> X11WindowStack::is_visible(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        XWindowAttributes attr{};
        if (!XGetWindowAttributes(c.dpy, w, &attr)) return std::nullopt;
        if (attr.map_state == IsViewable) return true;
        // A minimised window is unmapped by the window manager but still
        // counts as shown (it is minimised, not withdrawn).
        std::vector<unsigned long> st;
        if (!cardinals(c, w, c.atoms.wm_state_net, XA_ATOM, st)) return std::nullopt;
        return std::find(st.begin(), st.end(), c.atoms.state_hidden) != st.end();
    });
}

std::optional<bool> X11WindowStack::is_minimised(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        std::vector<unsigned long> st;
        if (!cardinals(c, w, c.atoms.wm_state_net, XA_ATOM, st)) return std::nullopt;
        if (std::find(st.begin(), st.end(), c.atoms.state_hidden) != st.end()) return true;
        std::vector<unsigned long> icccm;
        if (!cardinals(c, w, c.atoms.wm_state, c.atoms.wm_state, icccm)) return std::nullopt;
        return !icccm.empty() && icccm[0] == IconicState;
    });
}

std::optional<bool> X11WindowStack::is_cloaked(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        std::vector<unsigned long> desk, cur;
        if (!cardinals(c, w, c.atoms.wm_desktop, XA_CARDINAL, desk)) return std::nullopt;
        if (desk.empty() || (desk[0] & 0xFFFFFFFFUL) == 0xFFFFFFFFUL) return false;  // sticky
        if (!cardinals(c, c.root, c.atoms.current_desktop, XA_CARDINAL, cur) || cur.empty()) return false;
        return desk[0] != cur[0];
    });
}

std::optional<ScreenRect> X11WindowStack::rect(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) { return frame_rect(c, w); });
}

std::optional<WindowOpacity> X11WindowStack::opacity(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<WindowOpacity> {
        XWindowAttributes attr{};
        if (!XGetWindowAttributes(c.dpy, w, &attr)) return std::nullopt;
        std::vector<unsigned long> op;
        if (!cardinals(c, w, c.atoms.window_opacity, XA_CARDINAL, op)) return std::nullopt;
        if (!op.empty()) {
            const unsigned long v = op[0] & 0xFFFFFFFFUL;
            if (v == 0) return WindowOpacity::Invisible;
            if (v < 0xFFFFFFFFUL) return WindowOpacity::SeeThrough;
        }
        // A window with an alpha channel may show what is behind it.
        if (attr.depth == 32) return WindowOpacity::SeeThrough;
        return WindowOpacity::Opaque;
    });
}

std::optional<std::int64_t> X11WindowStack::pid(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<std::int64_t> {
        std::vector<unsigned long> v;
        if (!cardinals(c, w, c.atoms.wm_pid, XA_CARDINAL, v)) return std::nullopt;
        if (!v.empty() && v[0] != 0) return static_cast<std::int64_t>(v[0]);
        // The server knows which process opened the connection that made the
        // window, also for programs that do not set _NET_WM_PID.
        if (!c.has_xres) return std::nullopt;
        XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds(c.dpy, 1, &spec, &count, &values) != Success) return std::nullopt;
        std::optional<std::int64_t> out;
        for (long i = 0; i < count; ++i) {
            const pid_t p = XResGetClientPid(&values[i]);
            if (p > 0) {
                out = p;
                break;
            }
        }
        XResClientIdsDestroy(count, values);
        return out;
    });
}

std::optional<std::string> X11WindowStack::title(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<std::string> {
        std::string text;
        bool present = false;
        if (!text_property(c, w, c.atoms.wm_name, c.atoms.utf8_string, text, present)) return std::nullopt;
        if (present) return text;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(c.dpy, w, XA_WM_NAME, 0, 4096, False, AnyPropertyType, &actual, &format,
                               &count, &after, &data) != Success)
            return std::nullopt;
        std::string out;
        if (data && format == 8) {
            out.assign(reinterpret_cast<const char*>(data), count);
            if (actual == XA_STRING) out = latin1_to_utf8(out);
        }
        if (data) XFree(data);
        return out;
    });
}

std::optional<bool> X11WindowStack::is_tool_window(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        std::vector<unsigned long> types;
        if (!cardinals(c, w, c.atoms.window_type, XA_ATOM, types)) return std::nullopt;
        const Atoms& a = c.atoms;
        for (unsigned long t : types)
            if (t == a.type_utility || t == a.type_tooltip || t == a.type_dock || t == a.type_desktop ||
                t == a.type_toolbar || t == a.type_menu || t == a.type_dropdown || t == a.type_popup ||
                t == a.type_notification)
                return true;
        return false;
    });
}

std::optional<ScreenRect> X11WindowStack::work_area(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<ScreenRect> {
        const auto r = frame_rect(c, w);
        if (!r) return std::nullopt;
        const int cx = r->left + (r->right - r->left) / 2;
        const int cy = r->top + (r->bottom - r->top) / 2;
        const auto mons = monitor_rects(c);
        ScreenRect mon = mons.front();
        for (const auto& m : mons)
            if (distance_sq(m, cx, cy) < distance_sq(mon, cx, cy)) mon = m;
        // _NET_WORKAREA is one rectangle per desktop over the whole screen;
        // the work area of a monitor is its part of it.
        std::vector<unsigned long> wa, cur;
        if (cardinals(c, c.root, c.atoms.workarea, XA_CARDINAL, wa) && wa.size() >= 4) {
            std::size_t desk = 0;
            if (cardinals(c, c.root, c.atoms.current_desktop, XA_CARDINAL, cur) && !cur.empty() &&
                wa.size() >= (cur[0] + 1) * 4)
                desk = cur[0];
            const ScreenRect area{static_cast<int>(wa[desk * 4]), static_cast<int>(wa[desk * 4 + 1]),
                                  static_cast<int>(wa[desk * 4] + wa[desk * 4 + 2]),
                                  static_cast<int>(wa[desk * 4 + 1] + wa[desk * 4 + 3])};
            const ScreenRect both{std::max(mon.left, area.left), std::max(mon.top, area.top),
                                  std::min(mon.right, area.right), std::min(mon.bottom, area.bottom)};
            if (!both.empty()) return both;
        }
        return mon;
    });
}

std::optional<std::string> X11WindowStack::process_name(std::int64_t pid) {
    // The same naming as the process list and the foreground window.
    return linux_backend::process_name(pid);
}

}  // namespace orvane::os::linux_backend
