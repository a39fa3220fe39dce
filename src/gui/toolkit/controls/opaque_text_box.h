// A text box whose viewport paints its own solid background.  A styled box
// (a background colour with rounded corners) leaves its viewport see-through
// and draws the background on the box behind it, so every repaint inside
// the text (each blink of the caret) repaints every widget under it as far
// as the window: the card, the page, the window's own background.  With
// the viewport painting the box's own colour itself, a blink repaints the
// caret's rectangle of the viewport and nothing else.  Only for a box whose
// background is one solid colour that reaches past the viewport on every
// side (the rounded corners stay outside it); a box whose colour is not
// solid keeps the toolkit's painting.
#pragma once

class QAbstractScrollArea;

namespace orvane::gui::controls {

void paint_viewport_background(QAbstractScrollArea* box);

}  // namespace orvane::gui::controls
