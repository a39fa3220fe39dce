// The foreground window, the full-screen tests and idle time on an X11
// desktop.  The window in front is the window manager's _NET_ACTIVE_WINDOW;
// without a window manager that publishes it, the window holding the input
// focus.  Its process comes from _NET_WM_PID, or for clients that do not set
// it, from the X server's own record of the client (X-Resource extension).
#include <unistd.h>

#include "oslayer/x11/linux_backend.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os::linux_backend {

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

namespace {

using x11::Connection;

// The foreground window: None when there is none.
Window active_window(const Connection& c) {
    if (const auto w = c.net_active_window()) return *w;
    return c.focused_top_level();
}

bool fullscreen_within_pixel(const Connection& c, Window w) {
    if (w == None || w == c.root) return false;
    if (c.has_type(w, {c.atoms.type_desktop, c.atoms.type_dock}).value_or(false)) return false;
    const auto r = c.frame_rect(w);
    return r && covers_monitor_within_pixel(*r, c.monitor_of(*r));
}

bool fullscreen_exact(const Connection& c, Window w) {
    if (w == None || w == c.root) return false;
    if (c.has_type(w, {c.atoms.type_desktop}).value_or(false)) return false;
    const auto r = c.frame_rect(w);
    return r && covers_monitor_exactly(*r, c.monitor_of(*r));
}

}  // namespace

X11Presence::X11Presence(std::string display_name)
    : x_(std::make_unique<x11::LazyConnection>(x11::LazyConnection::Options{
          std::move(display_name), std::chrono::seconds(5), /*note_failures=*/true})) {}

X11Presence::~X11Presence() = default;

std::optional<ForegroundWindow> X11Presence::foreground(bool test_fullscreen) {
    const auto own = static_cast<std::int64_t>(::getpid());
    auto r = x_->with([&](Connection& c) -> std::optional<ForegroundWindow> {
        const Window w = active_window(c);
        if (w == None || w == c.root) return std::nullopt;
        ForegroundWindow f;
        f.hwnd = static_cast<std::uint64_t>(w);
        f.pid = c.window_pid(w).value_or(0);
        if (f.pid <= 0) {
            note_failure("x11-window-pid");
            return std::nullopt;
        }
        if (f.pid == own) return std::nullopt;
        f.window_title = c.title(w).value_or(std::string());
        f.is_fullscreen = test_fullscreen && fullscreen_within_pixel(c, w);
        return f;
    });
    if (!r) return std::nullopt;
    // The name is read after the window (and outside the display's lock): a
    // process that has gone by then gives no record for this reading.
    auto name = process_name(r->pid);
    if (!name) return std::nullopt;
    r->app = repair_utf8(*name);
    if (is_own_process(r->pid, r->app, own)) return std::nullopt;
    return r;
}

bool X11Presence::window_fullscreen(std::uint64_t window) {
    return x_->with([&](Connection& c) {
        return fullscreen_within_pixel(c, window ? static_cast<Window>(window) : active_window(c));
    });
}

bool X11Presence::foreground_covers_monitor() {
    return x_->with([](Connection& c) { return fullscreen_exact(c, active_window(c)); });
}

std::uint64_t X11Presence::x_requests_sent() {
    // The sequence number of the next request counts every request so far.
    return x_->with([](Connection& c) { return static_cast<std::uint64_t>(NextRequest(c.dpy)); });
}

int X11Presence::monitor_list_reads() {
    return x_->with([](Connection& c) { return c.monitor_list_reads(); });
}

bool X11Presence::window_alive(std::uint64_t window) {
    if (!window) return true;
    return x_->with(
        [&](Connection& c) {
            // A window that is gone answers BadWindow; the trap keeps that
            // error from reaching the connection's handler.  Any other
            // failure leaves the window counted as still there.
            x11::ErrorCatch caught(c.dpy);
            XWindowAttributes a{};
            const Status ok = XGetWindowAttributes(c.dpy, static_cast<Window>(window), &a);
            XSync(c.dpy, False);
            return ok != 0 || caught.first_code() != BadWindow;
        },
        true);
}

double X11Presence::idle_seconds() {
    return x_->with([](Connection& c) {
        if (!c.has_screensaver) return 0.0;
        const auto ms = c.idle_ms();
        if (!ms) {
            note_failure("x11-idle");
            return 0.0;
        }
        return idle_seconds_from_ms(*ms);
    });
}

}  // namespace orvane::os::linux_backend
