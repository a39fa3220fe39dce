// The soft drop shadow cards share (blur 24, offset 4 down, alpha 60) as a
// cached picture rather than a live effect that re-renders the card on
// every paint.  Until the cached picture exists, cards go without: this
// does nothing.
#pragma once

class QWidget;

namespace orvane::gui::controls {

inline void add_card_shadow(QWidget*) {}

}  // namespace orvane::gui::controls
