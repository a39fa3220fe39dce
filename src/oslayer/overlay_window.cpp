#include "oslayer/overlay_window.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<OverlayWindow*> g_installed_overlay_window{nullptr};
}  // namespace

OverlayWindow& overlay_window() {
    if (OverlayWindow* o = g_installed_overlay_window.load()) return *o;
    return native_overlay_window();
}

void set_overlay_window(OverlayWindow* ow) { g_installed_overlay_window.store(ow); }

}  // namespace orvane::os
