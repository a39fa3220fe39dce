#include "gui/toolkit/surfaces/circle_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace orvane::gui::surfaces {

CircleButton::CircleButton(QString kind, QColor background, QColor glyph, QColor hover_background,
                           QColor hover_glyph, int size, QWidget* parent)
    : QWidget(parent),
      kind_(std::move(kind)),
      bg_(background),
      glyph_(glyph),
      hover_bg_(hover_background),
      hover_glyph_(hover_glyph) {
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, true);
}

double CircleButton::pen_width() const { return std::max(1.8, 0.085 * width()); }

void CircleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(hover_ ? hover_bg_ : bg_);
    p.drawEllipse(r);

    QPen pen(hover_ ? hover_glyph_ : glyph_);
    pen.setWidthF(pen_width());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double w = width();
    const double cx = w / 2.0, cy = height() / 2.0, s = 0.22 * w;
    if (kind_ == QLatin1String("x")) {
        p.drawLine(QPointF(cx - s, cy - s), QPointF(cx + s, cy + s));
        p.drawLine(QPointF(cx - s, cy + s), QPointF(cx + s, cy - s));
    } else if (kind_ == QLatin1String("check")) {
        QPainterPath path(QPointF(cx - s, cy + 0.05 * s));
        path.lineTo(QPointF(cx - 0.2 * s, cy + 0.85 * s));
        path.lineTo(QPointF(cx + 1.05 * s, cy - 0.75 * s));
        p.drawPath(path);
    } else if (kind_ == QLatin1String("chevron")) {
        // Pointing up: the style menu it opens goes upward.
        QPainterPath path(QPointF(cx - s, cy + 0.5 * s));
        path.lineTo(QPointF(cx, cy - 0.5 * s));
        path.lineTo(QPointF(cx + s, cy + 0.5 * s));
        p.drawPath(path);
    }
}

void CircleButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void CircleButton::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void CircleButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace orvane::gui::surfaces
