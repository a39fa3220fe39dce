#include "gui/toolkit/controls/elided_label.h"

#include <QPainter>
#include <QStyleOption>
#include <algorithm>

#include "gui/toolkit/surfaces/plain_text.h"

namespace orvane::gui::controls {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    full_ = text;
    setToolTip(surfaces::plain_tip(text));
    QLabel::setText(text);
    updateGeometry();
}

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize own = QLabel::minimumSizeHint();
    const int small = fontMetrics().horizontalAdvance(QString(kMinChars, QLatin1Char('W')) + QChar(0x2026));
    return {std::min(own.width(), small), own.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shown_text());
}

}  // namespace orvane::gui::controls
