#include "gui/toolkit/controls/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace orvane::gui::controls {

namespace {

// Explicitly hidden widgets take no room; one not shown yet is placed, so
// the first layout is already right.
bool skipped(const QLayoutItem* item) {
    const QWidget* w = item->widget();
    return w && w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int margin, int hspacing, int vspacing)
    : QLayout(parent), hspacing_(hspacing), vspacing_(vspacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return run(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    run(rect, true);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    bool any = false;
    for (const QLayoutItem* item : items_) {
        if (skipped(item)) continue;
        const QSize m = item->minimumSize();
        size = any ? QSize(std::max(size.width(), m.width()), std::max(size.height(), m.height())) : m;
        any = true;
    }
    const QMargins mg = contentsMargins();
    return size + QSize(mg.left() + mg.right(), mg.top() + mg.bottom());
}

int FlowLayout::run(const QRect& rect, bool place) const {
    const QMargins mg = contentsMargins();
    const QRect area = rect.adjusted(mg.left(), mg.top(), -mg.right(), -mg.bottom());
    int x = area.x();
    int y = area.y();
    int line = 0;
    for (QLayoutItem* item : items_) {
        if (skipped(item)) continue;
        const QSize hint = item->sizeHint();
        // A new line when the item would pass the area's last pixel column
        // and the line already holds something: an item wider than the area
        // stays alone on its line.
        if (x + hint.width() > area.right() && line > 0) {
            x = area.x();
            y += line + vspacing_;
            line = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + hspacing_;
        line = std::max(line, hint.height());
    }
    return y + line - rect.y() + mg.bottom();
}

}  // namespace orvane::gui::controls
