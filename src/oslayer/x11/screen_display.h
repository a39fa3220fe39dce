// The X connection of the window stack and the screen grab: opened on first
// use, guarded by one mutex, reopened when the server went away or DISPLAY
// names another server.  Private to the x11 backend.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane::os::linux_backend::screen_x11 {

struct Atoms {
    Atom client_list_stacking, client_list, active_window, wm_state_net, state_hidden, wm_desktop,
        current_desktop, frame_extents, window_opacity, wm_pid, wm_name, utf8_string, window_type,
        workarea, wm_state, type_utility, type_tooltip, type_dock, type_desktop, type_toolbar,
        type_menu, type_dropdown, type_popup, type_notification;
};

struct Connection {
    Display* dpy = nullptr;
    Window root = 0;
    Atoms atoms{};
    bool has_randr = false;
    bool has_xres = false;
    bool broken = false;  // set by the I/O error exit handler
    std::string name;     // the DISPLAY it was opened for
};

// The lock every use of the connection holds.
std::mutex& mutex();
// The open connection (opening or reopening it), or nullptr without a
// display.  The caller holds mutex().
Connection* acquire();

// A window property of 32-bit items (longs in Xlib's client form).  False
// when the window cannot be read; an absent property reads as no items.
bool cardinals(Connection& c, Window w, Atom name, Atom type, std::vector<unsigned long>& out);
// A text property as stored (8-bit items).  False when the window cannot be
// read; `present` tells whether the property exists.
bool text_property(Connection& c, Window w, Atom name, Atom type, std::string& out, bool& present);

}  // namespace orvane::os::linux_backend::screen_x11
