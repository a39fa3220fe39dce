#include "oslayer/overlay_window.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<OverlayWindow*> g_installed{nullptr};
}  // namespace

OverlayWindow& overlay_window() {
    if (OverlayWindow* o = g_installed.load()) return *o;
    return native_overlay_window();
}

void set_overlay_window(OverlayWindow* ow) { g_installed.store(ow); }

}  // namespace orvane::os
