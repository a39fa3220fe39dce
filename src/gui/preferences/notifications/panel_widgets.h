// The plain named label and button the bell's popover and the survey panel
// build from: plain text only (what the backend sends is never read as rich
// text), and buttons that never become the default, so Enter in the panel
// does not press whatever last had focus. Both also spell their fixed
// Latin-1 words and colours through one `L`.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace orvane::gui::notifications {

inline QString L(const char* s) { return QString::fromLatin1(s); }

inline QLabel* panel_label(const QString& text, const char* name, QWidget* parent, bool wrap) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

inline QPushButton* panel_button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace orvane::gui::notifications
