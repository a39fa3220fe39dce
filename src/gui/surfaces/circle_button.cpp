#include "gui/surfaces/circle_button.h"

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
    const double w = width(), h = height();
    const QPointF c(w / 2.0, h / 2.0);
    if (kind_ == QLatin1String("x")) {
        const double d = w * 0.17;
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() + d, c.y() - d), QPointF(c.x() - d, c.y() + d));
    } else if (kind_ == QLatin1String("check")) {
        QPainterPath path(QPointF(w * 0.30, h * 0.52));
        path.lineTo(QPointF(w * 0.44, h * 0.66));
        path.lineTo(QPointF(w * 0.70, h * 0.36));
        p.drawPath(path);
    } else if (kind_ == QLatin1String("chevron")) {
        QPainterPath path(QPointF(w * 0.34, h * 0.42));
        path.lineTo(QPointF(w * 0.50, h * 0.58));
        path.lineTo(QPointF(w * 0.66, h * 0.42));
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
