#include "gui/toolkit/controls/card_edges.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace orvane::gui::controls {

namespace {
// A box this faint at its edge is still a card's outline (a 1 px border
// in white at 8% reads as one on the dark surfaces).
constexpr int kEdgeAlpha = 16;
}  // namespace

bool draws_a_card(QWidget* widget) {
    auto* frame = qobject_cast<QFrame*>(widget);
    if (!frame || widget->isWindow() || qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractScrollArea*>(widget))
        return false;
    if (widget->width() < 40 || widget->height() < 30) return false;
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The card as it paints itself: a shadow or glow around it is drawn by
    // its effect, which is off for the measure (and put back after).
    QGraphicsEffect* effect = widget->graphicsEffect();
    const bool effect_on = effect && effect->isEnabled();
    if (effect_on) effect->setEnabled(false);
    {
        QPainter painter(&image);
        widget->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    if (effect_on) effect->setEnabled(true);
    const int top = qAlpha(image.pixel(widget->width() / 2, 0));
    const int left = qAlpha(image.pixel(0, widget->height() / 2));
    const int corner = qAlpha(image.pixel(0, 0));
    return top >= kEdgeAlpha && left >= kEdgeAlpha && corner * 2 < std::min(top, left);
}

}  // namespace orvane::gui::controls
