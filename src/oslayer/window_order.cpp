#include "oslayer/window_order.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<WindowOrder*> g_installed_window_order{nullptr};
}  // namespace

WindowOrder& window_order() {
    if (WindowOrder* o = g_installed_window_order.load()) return *o;
    return native_window_order();
}

void set_window_order(WindowOrder* order) { g_installed_window_order.store(order); }

}  // namespace orvane::os
