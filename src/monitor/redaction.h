// Which pixels of a downscaled screenshot belong to a private window a person
// could see, and painting exactly those black.  Plain numbers in and out: no
// window system, settings, log, title or application name reaches this code.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "oslayer/os.h"

class QImage;

namespace orvane::screen {

using os::MonitorArea;
using os::ScreenRect;

// A window of the stack.
struct Win {
    std::uint64_t hwnd = 0;
    ScreenRect rect;        // screen pixels, right and bottom exclusive
    bool sensitive = false;  // private
    bool opaque = true;      // hides what is behind it
};

// Picture pixels, right and bottom exclusive.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Box&) const = default;
};

inline constexpr int MAX_LABEL = 255;

// The answer for one capture.
class Redaction {
public:
    int width = 0;
    int height = 0;
    // width x height labels, rows top to bottom; 0 where nothing is hidden,
    // 1..255 where a private window shows.  Empty: no mask.
    std::vector<std::uint8_t> mask;
    // How many different private windows still show at least one pixel.
    int hidden = 0;
    // Edges recorded while the mask was painted (always 0 and width/height).
    std::set<int> xs;
    std::set<int> ys;

    bool has_hidden() const { return !mask.empty() && hidden > 0; }
    // The marked area as non-overlapping rectangles in picture pixels,
    // sorted by top, left, bottom, right; empty when nothing is hidden.
    std::vector<Box> rects() const;
};

// A screen rectangle as a picture box, or nullopt.  `grow` rounds outward
// (private windows: a blended edge pixel is hidden with them), otherwise
// inward (covering windows: a partly covered edge pixel stays uncovered).
std::optional<Box> to_image_box(const ScreenRect& rect, const MonitorArea& monitor, int image_width,
                                int image_height, bool grow);

// The visible part of every private window of the stack (front first), for a
// picture of the given size of that monitor.  The judged window (0: none) is
// never marked and clears at its own place in the stack.  Never throws.
Redaction plan_redaction(const std::vector<Win>& windows, const MonitorArea& monitor, std::uint64_t judged,
                         int image_width, int image_height);

// Paints the marked pixels black in place (alpha 255 where there is alpha).
// Throws std::runtime_error "redaction mask does not match the image size".
void black_out(QImage& image, const Redaction* redaction);

}  // namespace orvane::screen
