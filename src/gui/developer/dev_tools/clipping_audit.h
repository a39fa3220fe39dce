// The narrow-window clipping audit: what on a page is cut short, reaches
// past its parent or is squeezed below the least width it can show itself
// in, measured on the live widgets at the window's present width.  Part of
// the program's developer section; it costs nothing until its button is
// pressed.  GUI thread only.
#pragma once

#include <vector>

#include "gui/developer/dev_tools/layout_audits.h"

class QWidget;

namespace orvane::gui::dev_tools {

// Opens every collapsible section of the page (its checkable header button
// "collapsibleHeader" unchecked means closed) and lets the opening settle;
// answers how many it opened.
int audit_expand_all(QWidget* page);

// The findings on the widgets shown on the page:
//   "overflow" x: a widget reaches past its parent's right edge (the
//     content of a scroll area only when the area never scrolls sideways);
//   "squeezed" x: a widget laid out narrower than the least width it can
//     show itself in;
//   "text_cut" x: a one-line label or button whose words need more room
//     than it has; labels that shorten their text with an ellipsis and keep
//     the whole in a tooltip are marked `elides`.
// A gap of 2 px or less is `minor`; a widget outside the part of the page
// on screen (scrolled away) is not `primary`.
std::vector<AuditFinding> audit_view(QWidget* page);

}  // namespace orvane::gui::dev_tools
