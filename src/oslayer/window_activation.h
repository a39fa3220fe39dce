// Raising one of this program's own windows and giving it the keyboard: a
// ringing alarm must take keys even when another program is in front.  On
// X11 this is a _NET_ACTIVE_WINDOW request to the window manager; on
// Windows SetForegroundWindow.  The system may still decline.
#pragma once

#include <cstdint>
#include <functional>

namespace orvane::os {

// True when the request was made.  Handle 0 is never asked for.
bool activate_window(std::uint64_t window);

// The backend's own call (x11/ or windows/).
bool native_activate_window(std::uint64_t window);

// Tests put a recorder in place of the backend; an empty function gives the
// backend back.
void set_window_activator(std::function<bool(std::uint64_t)> activator);

}  // namespace orvane::os
