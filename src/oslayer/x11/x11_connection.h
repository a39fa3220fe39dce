// The X connection of the Linux backend: one Xlib display with the atoms and
// extensions the readings use, the window facts read from the EWMH and ICCCM
// properties, and the holder that opens it on first use and opens it again
// when the server went away or DISPLAY names another one.  The presence, the
// window stack and the screen grab all read the desktop through here.
// Private to the x11 backend.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "oslayer/os.h"

namespace orvane::os::linux_backend::x11 {

struct Atoms {
    Atom client_list_stacking, client_list, supporting_wm_check, active_window, wm_state_net, state_hidden, wm_desktop, current_desktop,
        frame_extents, window_opacity, wm_pid, wm_name, utf8_string, compound_text, window_type, workarea,
        wm_state, type_utility, type_tooltip, type_dock, type_desktop, type_toolbar, type_menu,
        type_dropdown, type_popup, type_notification;
};

// A RandR monitor.
struct Monitor {
    ScreenRect rect;
    bool primary = false;
};

// One open display.  Every call needs the lock of the LazyConnection that
// holds it.  Errors on this connection never end the program: a request on
// a window that has gone simply answers failure.
class Connection {
public:
    // nullptr when the display cannot be opened.
    static std::unique_ptr<Connection> open(const std::string& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* const dpy;
    const Window root;
    Atoms atoms{};
    bool has_randr = false;
    bool has_xres = false;  // 1.2 or later: the client's process id
    bool has_screensaver = false;

    // The server went away; the connection is of no more use.
    bool broken() const { return broken_; }

    // A property of 32-bit items (longs in Xlib's client form).  False when
    // the window cannot be read; an absent property, or one of another type,
    // reads as no items.
    bool cardinals(Window w, Atom name, Atom type, std::vector<unsigned long>& out) const;

    // The window manager's _NET_ACTIVE_WINDOW (None when it names none);
    // nullopt when no window manager publishes it.
    std::optional<Window> net_active_window() const;
    // The top-level window holding the input focus (None when none does):
    // the foreground when no window manager says.
    Window focused_top_level() const;

    // The process of a window: _NET_WM_PID, or for clients that do not set
    // it, the server's record of the client (X-Resource).  nullopt when the
    // window cannot be read or neither knows.
    std::optional<std::int64_t> window_pid(Window w) const;
    // The title as valid UTF-8: _NET_WM_NAME, else WM_NAME (Latin-1,
    // compound text or UTF-8).  nullopt when the window cannot be read.
    std::optional<std::string> title(Window w) const;
    // Whether _NET_WM_WINDOW_TYPE holds one of `types`; nullopt when the
    // window cannot be read.
    std::optional<bool> has_type(Window w, std::initializer_list<Atom> types) const;

    // The window's area in root coordinates plus the frame the window
    // manager draws around it (_NET_FRAME_EXTENTS).
    std::optional<ScreenRect> frame_rect(Window w) const;
    // The whole root window.
    ScreenRect screen_rect() const;
    // The RandR monitors in the server's order; none without RandR.  Kept
    // until the server reports a change of screens, monitors or outputs, so
    // a reading costs no question to the server.
    std::vector<Monitor> monitors() const;
    // How often the monitor list was asked of the server (tests).
    int monitor_list_reads() const { return monitor_reads_; }
    // The full rectangle of the monitor a window is on: the one holding most
    // of `r`, else the one nearest its centre; the whole screen without
    // RandR monitors.
    ScreenRect monitor_of(const ScreenRect& r) const;

    // Milliseconds since the last input (screen-saver extension); nullopt
    // without the extension or when the server does not answer.
    std::optional<std::uint64_t> idle_ms() const;

    // What a listing of the windows would see change, told by the server's
    // events instead of asked again window by window.  The first call
    // starts watching the root (the window manager's lists, the desktop);
    // each reading of the window manager's list then watches the windows
    // in it (shown, hidden, closed, renamed, moved to another desktop).
    // The count is process-wide, so a connection opened again never answers
    // an old number.  nullopt when the last list was not the window
    // manager's (nothing watches the root's children).
    std::optional<std::uint64_t> listing_changes();
    // A fresh reading of the window manager's list: its new windows are
    // watched, the ones no longer in it let go.  Nothing while not watching.
    void listed_by_wm(const std::vector<unsigned long>& windows);
    // A reading of the list the count cannot vouch for: failed, or the
    // root's children without a window manager.
    void listed_otherwise() { listing_untracked_ = true; }
    // Every window and the root let go, until listing_changes() again.
    void stop_watching();
    bool watching() const { return watching_; }

    // Whether a compositing manager owns _NET_WM_CM_S<screen> (-1: the
    // default screen).
    bool compositing_manager(int screen) const;
    // What compositing_manager may have changed, told by the server's
    // selection events (XFixes) on this connection: the first call starts
    // watching every screen's selection.  The count is process-wide, like
    // listing_changes().  Without XFixes every call counts one more, so a
    // caller asks again each time.
    std::uint64_t compositing_changes();

private:
    explicit Connection(Display* dpy);

    // Reads the events the server has already sent (no question to it):
    // forgets the monitor list when one reports a change of screens, and
    // counts the changes of the windows watched.
    void take_events() const;

    bool broken_ = false;  // set by the I/O error exit handler
    XScreenSaverInfo* ss_info_ = nullptr;
    int randr_event_base_ = 0;
    mutable std::optional<std::vector<Monitor>> monitors_;
    mutable int monitor_reads_ = 0;
    bool watching_ = false;
    bool listing_untracked_ = false;
    int xfixes_event_base_ = -1;  // -1: no XFixes
    bool watching_compositing_ = false;
    mutable std::set<Window> watched_;
};

// A display connection opened on first use and shared by every thread under
// its mutex.  A connection whose server went away is dropped and opened
// again at a later use.
class LazyConnection {
public:
    struct Options {
        // Empty: $DISPLAY, looked up at every use, so that another DISPLAY
        // closes the old connection (while its server may still be there)
        // and opens the new one.
        std::string display_name;
        // After a failed open, uses within this span do not try again.
        std::chrono::steady_clock::duration retry_pause{};
        // Failed opens and lost servers are noted ("x11-display",
        // "x11-connection-lost").
        bool note_failures = false;
    };

    explicit LazyConnection(Options options);
    ~LazyConnection();
    LazyConnection(const LazyConnection&) = delete;
    LazyConnection& operator=(const LazyConnection&) = delete;

    // The lock every use of the connection holds.
    std::mutex& mutex() { return mu_; }
    // The open connection (opening or reopening it); nullptr without a
    // display.  The caller holds mutex().
    Connection* get();

    // fn(connection) under the lock; `otherwise` without a display.
    template <class F, class R = std::invoke_result_t<F&, Connection&>>
    R with(F&& fn, R otherwise = R{}) {
        std::lock_guard lock(mu_);
        Connection* c = get();
        return c ? fn(*c) : std::move(otherwise);
    }

private:
    std::mutex mu_;
    Options options_;
    std::string open_name_;  // the name the connection was opened for
    std::unique_ptr<Connection> conn_;
    std::chrono::steady_clock::time_point next_try_{};
};

// The connection of the window stack and the screen grab ($DISPLAY, tried
// again at every use).
LazyConnection& shared_connection();

// Counts the X errors of requests made on `dpy` by this thread while it
// lives (XSync before reading, so the answers have come back).
class ErrorCatch {
public:
    explicit ErrorCatch(Display* dpy);
    ~ErrorCatch();
    ErrorCatch(const ErrorCatch&) = delete;
    ErrorCatch& operator=(const ErrorCatch&) = delete;
    int count() const { return count_; }
    unsigned char first_code() const { return first_; }
    Display* display() const { return dpy_; }
    void note(unsigned char code);

private:
    Display* dpy_;
    ErrorCatch* previous_;
    int count_ = 0;
    unsigned char first_ = 0;
};

// A display of our own outside a Connection (a facility with its own
// thread): errors on it never end the program.  nullptr when it cannot
// be opened.
Display* open_own_display(const char* name);
void close_own_display(Display* dpy);

}  // namespace orvane::os::linux_backend::x11
