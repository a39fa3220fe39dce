#include "gui/toolkit/controls/page_growth.h"

#include <algorithm>

namespace orvane::gui::controls {

PageColumn::PageColumn(QWidget* page) : QVBoxLayout(page) {}

void PageColumn::setGeometry(const QRect& rect) {
    QRect at = rect;
    if (hasHeightForWidth()) at.setHeight(std::max(rect.height(), heightForWidth(rect.width())));
    QVBoxLayout::setGeometry(at);
}

}  // namespace orvane::gui::controls
