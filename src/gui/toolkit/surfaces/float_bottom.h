// Where the dictation module's small floating windows go: centred on the
// available area of the screen under the mouse, their bottom edge 22 px
// above that area's bottom, without the system's border and corner rounding.
#pragma once

class QWidget;

namespace orvane::gui::surfaces {

inline constexpr int FLOAT_BOTTOM_GAP_PX = 22;

// Sizes the top-level window to its content, places it, shows and raises
// it, then strips the system chrome.  A failure while placing leaves the
// window where it was and still shows it.
void float_bottom(QWidget* window);

}  // namespace orvane::gui::surfaces
