#include "gui/toolkit/controls/responsive_row.h"

#include <QBoxLayout>
#include <algorithm>

namespace orvane::gui::controls {

namespace {

int need_of(const QWidget* w) { return std::max(w->minimumSizeHint().width(), w->minimumWidth()); }

}  // namespace

ResponsiveRow::ResponsiveRow(int spacing, QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
}

QWidget* ResponsiveRow::addWidget(QWidget* widget, int stretch) {
    layout_->addWidget(widget, stretch);
    return widget;
}

QList<QWidget*> ResponsiveRow::counted() const {
    QList<QWidget*> out;
    for (int i = 0; i < layout_->count(); ++i) {
        QWidget* w = layout_->itemAt(i)->widget();
        // A child not shown yet counts; one hidden on purpose does not.
        if (w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))) out.append(w);
    }
    return out;
}

int ResponsiveRow::side_by_side_needs() const {
    const QList<QWidget*> kids = counted();
    if (kids.isEmpty()) return 0;
    int sum = 0;
    for (const QWidget* w : kids) sum += need_of(w);
    return sum + layout_->spacing() * (static_cast<int>(kids.size()) - 1);
}

void ResponsiveRow::reflow() {
    if (busy_ || width() <= 0) return;
    const bool want = width() < side_by_side_needs();
    if (want == stacked_) return;
    busy_ = true;
    stacked_ = want;
    layout_->setDirection(want ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout_->activate();
    updateGeometry();
    busy_ = false;
}

QSize ResponsiveRow::minimumSizeHint() const {
    int widest = 0;
    for (const QWidget* w : counted()) widest = std::max(widest, need_of(w));
    return {widest, layout_->minimumSize().height()};
}

QSize ResponsiveRow::sizeHint() const {
    int widest = 0;
    for (const QWidget* w : counted()) widest = std::max(widest, need_of(w));
    const QSize own = layout_->sizeHint();
    return {std::max(own.width(), widest), own.height()};
}

void ResponsiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reflow();
}

void ResponsiveRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reflow();
}

}  // namespace orvane::gui::controls
