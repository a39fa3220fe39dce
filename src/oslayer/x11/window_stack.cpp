#include <X11/Xutil.h>

#include <algorithm>

#include "oslayer/x11/linux_backend.h"
#include "oslayer/x11/screen_backend.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os::linux_backend {

using x11::Atoms;
using x11::Connection;

namespace {

// Runs fn(connection, window) under the connection lock; nullopt without a
// display.
template <class F>
auto with_window(std::uint64_t window, F&& fn) -> decltype(fn(std::declval<Connection&>(), Window{})) {
    if (window == 0) return std::nullopt;
    return x11::shared_connection().with([&](Connection& c) { return fn(c, static_cast<Window>(window)); });
}

}  // namespace

std::optional<std::vector<std::uint64_t>> X11WindowStack::top_level() {
    return x11::shared_connection().with([](Connection& c) -> std::optional<std::vector<std::uint64_t>> {
        std::vector<unsigned long> list;
        // EWMH lists the stack bottom to top.
        if (!c.cardinals(c.root, c.atoms.client_list_stacking, XA_WINDOW, list)) {
            c.listed_otherwise();
            return std::nullopt;
        }
        std::vector<std::uint64_t> out;
        if (!list.empty()) {
            c.listed_by_wm(list);
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (*it) out.push_back(*it);
            return out;
        }
        c.listed_otherwise();
        // No window manager: the root's children, also bottom to top.
        Window root_ret = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(c.dpy, c.root, &root_ret, &parent, &children, &n)) return std::nullopt;
        for (unsigned int i = n; i-- > 0;)
            if (children[i]) out.push_back(children[i]);
        if (children) XFree(children);
        return out;
    });
}

std::uint64_t X11WindowStack::foreground() {
    return x11::shared_connection().with(
        [](Connection& c) -> std::uint64_t { return c.net_active_window().value_or(None); });
}

std::optional<bool> X11WindowStack::is_visible(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        XWindowAttributes attr{};
        if (!XGetWindowAttributes(c.dpy, w, &attr)) return std::nullopt;
        if (attr.map_state == IsViewable) return true;
        // A minimised window is unmapped by the window manager but still
        // counts as shown (it is minimised, not withdrawn).
        std::vector<unsigned long> st;
        if (!c.cardinals(w, c.atoms.wm_state_net, XA_ATOM, st)) return std::nullopt;
        return std::find(st.begin(), st.end(), c.atoms.state_hidden) != st.end();
    });
}

std::optional<bool> X11WindowStack::is_minimised(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        std::vector<unsigned long> st;
        if (!c.cardinals(w, c.atoms.wm_state_net, XA_ATOM, st)) return std::nullopt;
        if (std::find(st.begin(), st.end(), c.atoms.state_hidden) != st.end()) return true;
        std::vector<unsigned long> icccm;
        if (!c.cardinals(w, c.atoms.wm_state, c.atoms.wm_state, icccm)) return std::nullopt;
        return !icccm.empty() && icccm[0] == IconicState;
    });
}

std::optional<bool> X11WindowStack::is_cloaked(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        std::vector<unsigned long> desk, cur;
        if (!c.cardinals(w, c.atoms.wm_desktop, XA_CARDINAL, desk)) return std::nullopt;
        if (desk.empty() || (desk[0] & 0xFFFFFFFFUL) == 0xFFFFFFFFUL) return false;  // sticky
        if (!c.cardinals(c.root, c.atoms.current_desktop, XA_CARDINAL, cur) || cur.empty()) return false;
        return desk[0] != cur[0];
    });
}

std::optional<ScreenRect> X11WindowStack::rect(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) { return c.frame_rect(w); });
}

std::optional<WindowOpacity> X11WindowStack::opacity(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<WindowOpacity> {
        XWindowAttributes attr{};
        if (!XGetWindowAttributes(c.dpy, w, &attr)) return std::nullopt;
        std::vector<unsigned long> op;
        if (!c.cardinals(w, c.atoms.window_opacity, XA_CARDINAL, op)) return std::nullopt;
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
    return with_window(window, [](Connection& c, Window w) { return c.window_pid(w); });
}

std::optional<std::string> X11WindowStack::title(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) { return c.title(w); });
}

std::optional<bool> X11WindowStack::is_tool_window(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<bool> {
        const Atoms& a = c.atoms;
        return c.has_type(w, {a.type_utility, a.type_tooltip, a.type_dock, a.type_desktop, a.type_toolbar,
                              a.type_menu, a.type_dropdown, a.type_popup, a.type_notification});
    });
}

std::optional<ScreenRect> X11WindowStack::work_area(std::uint64_t window) {
    return with_window(window, [](Connection& c, Window w) -> std::optional<ScreenRect> {
        const auto r = c.frame_rect(w);
        if (!r) return std::nullopt;
        const ScreenRect mon = c.monitor_of(*r);
        // _NET_WORKAREA is one rectangle per desktop over the whole screen;
        // the work area of a monitor is its part of it.
        std::vector<unsigned long> wa, cur;
        if (c.cardinals(c.root, c.atoms.workarea, XA_CARDINAL, wa) && wa.size() >= 4) {
            std::size_t desk = 0;
            if (c.cardinals(c.root, c.atoms.current_desktop, XA_CARDINAL, cur) && !cur.empty() &&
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

std::optional<std::uint64_t> X11WindowStack::change_count() {
    return x11::shared_connection().with([](Connection& c) { return c.listing_changes(); });
}

void X11WindowStack::stop_counting_changes() {
    x11::shared_connection().with([](Connection& c) {
        c.stop_watching();
        return true;
    });
}

std::optional<std::string> X11WindowStack::process_name(std::int64_t pid) {
    // The same naming as the process list and the foreground window.
    return linux_backend::process_name(pid);
}

}  // namespace orvane::os::linux_backend
