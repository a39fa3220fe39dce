// Where our own windows stand among the others.  The toolkit's flag for
// staying on top re-creates the native window when it changes (a window in
// the middle of an animation would start it again); these calls change only
// the system's stacking state of a window that is already shown.
#pragma once

#include <cstdint>

namespace orvane::os {

class WindowOrder {
public:
    virtual ~WindowOrder() = default;
    // Stops keeping `window` (a native handle of one of our windows) above
    // every other, so whatever the person brings forward next covers it.
    // False when the system refused or cannot say.
    virtual bool drop_always_on_top(std::uint64_t window) = 0;
};

// The window order in use: the real one of this build, or the fake a test
// installed (set_window_order(nullptr) goes back to the real one).
WindowOrder& window_order();
void set_window_order(WindowOrder* order);
// The real backend (created on first use, lives for the process).
WindowOrder& native_window_order();

}  // namespace orvane::os
