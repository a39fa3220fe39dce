#include "oslayer/window_order.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<WindowOrder*> g_installed{nullptr};
}  // namespace

WindowOrder& window_order() {
    if (WindowOrder* o = g_installed.load()) return *o;
    return native_window_order();
}

void set_window_order(WindowOrder* order) { g_installed.store(order); }

}  // namespace orvane::os
