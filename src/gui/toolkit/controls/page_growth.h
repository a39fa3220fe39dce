// The column of a scroll area's page (the area's widget resizable) that
// lays its rows out at the height the page is about to get.  A plain column
// whose content grew lays itself out first within the height the page has
// (the stretchable cards above the new content squeezed, everything below
// moved up), and only then does the scroll area give the page its new height
// and the column goes back: every card between moved or resized twice and
// was drawn again, though the page ends as it would have.
#pragma once

#include <QVBoxLayout>

namespace orvane::gui::controls {

class PageColumn : public QVBoxLayout {
    Q_OBJECT
public:
    explicit PageColumn(QWidget* page);
    // Lays out at the larger of the given height and the height the rows
    // ask for the width: the one the scroll area gives the page next.
    void setGeometry(const QRect& rect) override;
};

}  // namespace orvane::gui::controls
