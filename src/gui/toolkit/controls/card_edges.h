// Whether a widget is drawn as a card: a frame that paints a rounded box
// out to its edges (its background or border reaches the middle of its top
// and left edges, while its corner stays clear).  What floats over a page
// (the help marker and gear) keeps off a card's edge; the look audit of
// the tests asks the same.  Renders the frame alone, without its children:
// ask it of the few frames a question is about, not of a whole page.
#pragma once

class QWidget;

namespace orvane::gui::controls {

bool draws_a_card(QWidget* widget);

}  // namespace orvane::gui::controls
