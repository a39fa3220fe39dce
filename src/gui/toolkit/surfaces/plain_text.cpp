#include "gui/toolkit/surfaces/plain_text.h"

#include <QLabel>
#include <QTextDocument>

namespace orvane::gui::surfaces {

QString plain_html(const QString& text) {
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

QString plain_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plain_button(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString plain_menu(const QString& text) {
    QString out = plain_button(text);
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    set_plain(label, text);
    return label;
}

void set_plain(QLabel* label, const QString& text) {
    if (!label) return;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

}  // namespace orvane::gui::surfaces
