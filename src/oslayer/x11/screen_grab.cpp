#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "oslayer/x11/screen_backend.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os::linux_backend {

using x11::Connection;

namespace {

int shift_of(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1UL)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int bits_of(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += static_cast<int>(mask & 1UL);
    return n;
}

std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    const unsigned long v = (pixel & mask) >> shift_of(mask);
    const int bits = bits_of(mask);
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    return static_cast<std::uint8_t>((v * 255UL) / ((1UL << bits) - 1));
}

// The windows this program asked to keep out of captures.
std::mutex excluded_mu;
std::set<Window>& excluded() {
    static std::set<Window> windows;
    return windows;
}

// Paints black every flagged window that shows in the grabbed area.  A
// handle that no longer names a window is forgotten, so the id is not
// blacked out again once the server hands it to another program.
void black_out_excluded(Connection& c, const MonitorArea& area, ScreenImage& img) {
    std::lock_guard lock(excluded_mu);
    for (auto it = excluded().begin(); it != excluded().end();) {
        XWindowAttributes attr{};
        if (!XGetWindowAttributes(c.dpy, *it, &attr)) {
            it = excluded().erase(it);
            continue;
        }
        const Window w = *it++;
        if (attr.map_state != IsViewable) continue;
        const std::optional<ScreenRect> r = c.frame_rect(w);
        if (!r) continue;
        const int x0 = std::max(r->left, area.left) - area.left;
        const int y0 = std::max(r->top, area.top) - area.top;
        const int x1 = std::min(r->right, area.left + area.width) - area.left;
        const int y1 = std::min(r->bottom, area.top + area.height) - area.top;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* px = &img.bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) +
                                              static_cast<std::size_t>(x)) * 4];
                px[0] = px[1] = px[2] = 0;
            }
    }
}

}  // namespace

bool X11CaptureProtection::set_window_capture_protection(std::uint64_t window, bool enabled) {
    if (window == 0) return false;
    std::lock_guard lock(excluded_mu);
    if (enabled)
        excluded().insert(static_cast<Window>(window));
    else
        excluded().erase(static_cast<Window>(window));
    return false;  // other programs can still read it
}

std::vector<MonitorArea> X11ScreenGrabber::monitors() {
    return x11::shared_connection().with([](Connection& c) {
        const ScreenRect whole = c.screen_rect();
        std::vector<MonitorArea> out{{0, 0, whole.right, whole.bottom}};
        std::vector<MonitorArea> physical;
        int primary = -1;
        for (const auto& m : c.monitors()) {
            if (m.primary && primary < 0) primary = static_cast<int>(physical.size());
            physical.push_back({m.rect.left, m.rect.top, m.rect.right - m.rect.left, m.rect.bottom - m.rect.top});
        }
        // The first physical monitor is taken as the primary one.
        if (primary > 0)
            std::rotate(physical.begin(), physical.begin() + primary, physical.begin() + primary + 1);
        out.insert(out.end(), physical.begin(), physical.end());
        return out;
    });
}

std::optional<ScreenImage> X11ScreenGrabber::grab(const MonitorArea& area) {
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    auto& x = x11::shared_connection();
    std::lock_guard lock(x.mutex());
    Connection* c = x.get();
    if (!c) return std::nullopt;
    const ScreenRect screen = c->screen_rect();
    const int sw = screen.right, sh = screen.bottom;
    // Only the part on the root window can be read; the rest stays black.
    const int x0 = std::max(area.left, 0), y0 = std::max(area.top, 0);
    const int x1 = std::min(area.left + area.width, sw), y1 = std::min(area.top + area.height, sh);
    ScreenImage img;
    img.width = area.width;
    img.height = area.height;
    img.bgra.assign(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4, 0);
    for (std::size_t i = 3; i < img.bgra.size(); i += 4) img.bgra[i] = 0xFF;
    if (x1 <= x0 || y1 <= y0) return img;
    XImage* xi = XGetImage(c->dpy, c->root, x0, y0, static_cast<unsigned>(x1 - x0),
                           static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!xi) return std::nullopt;
    const bool fast = xi->bits_per_pixel == 32 && xi->red_mask == 0xFF0000 && xi->green_mask == 0xFF00 &&
                      xi->blue_mask == 0xFF && xi->byte_order == LSBFirst;
    for (int y = 0; y < y1 - y0; ++y) {
        std::uint8_t* row = &img.bgra[(static_cast<std::size_t>(y + y0 - area.top) * area.width +
                                       static_cast<std::size_t>(x0 - area.left)) * 4];
        if (fast) {
            const auto* src = reinterpret_cast<const std::uint8_t*>(xi->data) +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(xi->bytes_per_line);
            for (int x = 0; x < x1 - x0; ++x) {
                row[x * 4] = src[x * 4];
                row[x * 4 + 1] = src[x * 4 + 1];
                row[x * 4 + 2] = src[x * 4 + 2];
            }
            continue;
        }
        for (int x = 0; x < x1 - x0; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            row[x * 4] = channel(p, xi->blue_mask);
            row[x * 4 + 1] = channel(p, xi->green_mask);
            row[x * 4 + 2] = channel(p, xi->red_mask);
        }
    }
    XDestroyImage(xi);
    black_out_excluded(*c, area, img);
    return img;
}

}  // namespace orvane::os::linux_backend
