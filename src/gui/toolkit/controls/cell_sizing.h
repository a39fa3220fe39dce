// Sizing of list items and table cells around the widgets set into them,
// and the thin rule between cards.  Qt sizes items and columns from what
// the item delegate knows, and a widget set into an item or a cell is not
// part of that: a column of buttons sized itself from its empty header and
// the buttons hung over its edge.  These measure the widgets where they
// live and ask the style for its paddings (several stylesheets set them).
#pragma once

#include <QSize>
#include <vector>

class QFrame;
class QListWidget;
class QTableWidget;
class QWidget;

namespace orvane::gui::controls {

// The side of the probe box handed to the style.
inline constexpr int kChromeProbe = 1000;
// The largest padding plus margin taken as real.
inline constexpr int kChromeSane = 200;

// A one-pixel horizontal rule between cards.
QFrame* h_line(QWidget* parent = nullptr);

// What a table cell's item style keeps for itself before a cell widget is
// placed (the stylesheet's item padding); (0, 0) when the style cannot say
// or answers more than kChromeSane.
QSize item_inset(const QTableWidget* table);
// What a list item's padding and margin take from its box; (0, 0) when the
// style cannot say or answers more than kChromeSane.
QSize item_chrome(const QListWidget* list);

// Widens the given columns to the widgets in them (at least 12 px, or the
// cell inset, over the widest) and raises rows lower than the tallest
// widget (plus at least 4 px).  A column without widgets is left as it is.
void fit_action_columns(QTableWidget* table, const std::vector<int>& columns);

}  // namespace orvane::gui::controls
