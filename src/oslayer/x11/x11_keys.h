// Key codes of the X server in the terms the rest of the program speaks:
// virtual keys (Windows numbering) for the hotkeys' state machines, and
// back to key symbols for the injector.  Private to the x11 backend.
#pragma once

#include <X11/X.h>

namespace orvane::os::linux_backend::x11 {

// The virtual key of a key symbol; ORDINARY_VK for a key with no own code.
inline constexpr unsigned ORDINARY_VK = 0xFF;
unsigned vk_of_keysym(KeySym sym);
// The key symbol that presses a virtual key; NoSymbol when there is none.
KeySym keysym_of_vk(unsigned vk);

}  // namespace orvane::os::linux_backend::x11
