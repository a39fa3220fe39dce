#include "monitor/redaction.h"

#include <QImage>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace orvane::screen {

namespace {

long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

long long ceil_div(long long a, long long b) { return -floor_div(-a, b); }

int clamp_to(long long v, int hi) { return static_cast<int>(std::clamp<long long>(v, 0, hi)); }

}  // namespace

std::optional<Box> to_image_box(const ScreenRect& rect, const MonitorArea& monitor, int image_width,
                                int image_height, bool grow) {
    if (monitor.width <= 0 || monitor.height <= 0 || image_width <= 0 || image_height <= 0) return std::nullopt;
    if (rect.empty()) return std::nullopt;
    // Whole-number arithmetic, so 1280 x 1024 / 2560 is exactly 512.
    const auto map = [](long long v, long long origin, long long size, long long span, bool up) {
        const long long num = (v - origin) * span;
        return up ? ceil_div(num, size) : floor_div(num, size);
    };
    const long long x0 = map(rect.left, monitor.left, monitor.width, image_width, !grow);
    const long long y0 = map(rect.top, monitor.top, monitor.height, image_height, !grow);
    const long long x1 = map(rect.right, monitor.left, monitor.width, image_width, grow);
    const long long y1 = map(rect.bottom, monitor.top, monitor.height, image_height, grow);
    Box b{clamp_to(x0, image_width), clamp_to(y0, image_height), clamp_to(x1, image_width),
          clamp_to(y1, image_height)};
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return std::nullopt;
    return b;
}

Redaction plan_redaction(const std::vector<Win>& windows, const MonitorArea& monitor, std::uint64_t judged,
                         int image_width, int image_height) {
    if (image_width <= 0 || image_height <= 0) return {};
    const auto is_judged = [&](const Win& w) { return judged != 0 && w.hwnd == judged; };
    const auto is_private = [&](const Win& w) { return w.sensitive && !is_judged(w); };

    // Windows behind the back-most private one are never looked at.
    std::optional<std::size_t> back;
    for (std::size_t i = windows.size(); i-- > 0;)
        if (is_private(windows[i])) {
            back = i;
            break;
        }
    if (!back) return {};

    Redaction r;
    r.width = image_width;
    r.height = image_height;
    r.mask.assign(static_cast<std::size_t>(image_width) * static_cast<std::size_t>(image_height), 0);
    r.xs = {0, image_width};
    r.ys = {0, image_height};
    int painted = 0;
    // Back to front: later (fronter) windows paint over earlier ones.
    for (std::size_t i = *back + 1; i-- > 0;) {
        const Win& w = windows[i];
        const bool priv = is_private(w);
        if (!priv && !is_judged(w) && !w.opaque) continue;  // see-through: clears nothing
        const auto box = to_image_box(w.rect, monitor, image_width, image_height, priv);
        if (!box) continue;
        std::uint8_t value = 0;
        if (priv) {
            value = static_cast<std::uint8_t>(painted % MAX_LABEL + 1);
            ++painted;
        }
        for (int y = box->y0; y < box->y1; ++y) {
            auto* row = &r.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_width)];
            std::fill(row + box->x0, row + box->x1, value);
        }
        r.xs.insert({box->x0, box->x1});
        r.ys.insert({box->y0, box->y1});
    }
    bool seen[MAX_LABEL + 1] = {};
    for (std::uint8_t v : r.mask) seen[v] = true;
    r.hidden = static_cast<int>(std::count(seen + 1, seen + MAX_LABEL + 1, true));
    if (r.hidden == 0) return {};
    return r;
}

std::vector<Box> Redaction::rects() const {
    std::vector<Box> out;
    if (!has_hidden()) return out;
    const std::vector<int> xe(xs.begin(), xs.end());
    const std::vector<int> ye(ys.begin(), ys.end());
    // Every grid cell is wholly marked or wholly clear: its top-left pixel decides.
    std::map<std::pair<int, int>, std::size_t> open;  // (left, right) -> index in out
    for (std::size_t j = 0; j + 1 < ye.size(); ++j) {
        const int top = ye[j], bottom = ye[j + 1];
        if (top >= bottom || top >= height) continue;
        std::vector<std::pair<int, int>> runs;
        for (std::size_t i = 0; i + 1 < xe.size(); ++i) {
            const int left = xe[i], right = xe[i + 1];
            if (left >= right || left >= width) continue;
            if (!mask[static_cast<std::size_t>(top) * static_cast<std::size_t>(width) + left]) continue;
            if (!runs.empty() && runs.back().second == left) runs.back().second = right;
            else runs.emplace_back(left, right);
        }
        std::map<std::pair<int, int>, std::size_t> next;
        for (const auto& run : runs) {
            auto it = open.find(run);
            if (it != open.end()) {
                out[it->second].y1 = bottom;
                next[run] = it->second;
            } else {
                out.push_back({run.first, top, run.second, bottom});
                next[run] = out.size() - 1;
            }
        }
        open = std::move(next);
    }
    std::sort(out.begin(), out.end(), [](const Box& a, const Box& b) {
        return std::tie(a.y0, a.x0, a.y1, a.x1) < std::tie(b.y0, b.x0, b.y1, b.x1);
    });
    return out;
}

void black_out(QImage& image, const Redaction* redaction) {
    if (!redaction || !redaction->has_hidden()) return;
    if (redaction->width != image.width() || redaction->height != image.height() ||
        redaction->mask.size() != static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()))
        throw std::runtime_error("redaction mask does not match the image size");
    const int w = redaction->width, h = redaction->height;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = &redaction->mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        for (int x = 0; x < w; ++x)
            if (row[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return;
    const QRgb black = image.hasAlphaChannel() ? qRgba(0, 0, 0, 255) : qRgb(0, 0, 0);
    // Only the marked pixels inside the bounding box are touched.
    for (int y = y0; y <= y1; ++y) {
        const auto* row = &redaction->mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        for (int x = x0; x <= x1; ++x)
            if (row[x]) image.setPixel(x, y, black);
    }
}

}  // namespace orvane::screen
