#include "gui/anywhere/text_tools/looks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "gui/theme/palettes.h"

namespace orvane::gui::text_tools::looks {

namespace pal = orvane::gui::theme::palettes;

QLabel* title(const QString& text, QWidget* parent, int px) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    pal::set_stylesheet(l, QStringLiteral("color: #F5F7FA; font-size: %1px; font-weight: 700; background: transparent;")
                               .arg(px));
    return l;
}

QLabel* muted_line(const QString& text, QWidget* parent, const char* color, int px) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    pal::set_stylesheet(l, QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                               .arg(QLatin1String(color))
                               .arg(px));
    return l;
}

QLabel* group_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFixedWidth(86);
    // Level with the text of the first row of chips beside it.
    l->setContentsMargins(0, 7, 0, 0);
    pal::set_stylesheet(l, QStringLiteral("color: #6a727f; font-size: 10px; font-weight: 700; letter-spacing: 1px; "
                                          "background: transparent;"));
    return l;
}

QLabel* snippet_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("tt_snippet"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    pal::set_stylesheet(l, QStringLiteral("QLabel#tt_snippet { color: #9aa3b2; font-size: 12px; background: #12151b; "
                                          "border: 1px solid #252a33; border-radius: 8px; padding: 8px 10px; }"));
    return l;
}

QPushButton* chip(const QString& label, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(QStringLiteral("tt_chip"));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    pal::set_stylesheet(b, QStringLiteral("QPushButton { background: rgba(24,200,200,0.10); color: #cfeffe; "
                                          "border: 1px solid rgba(24,200,200,0.30); border-radius: 13px; "
                                          "padding: 5px 11px; font-size: 11px; }"
                                          "QPushButton:hover { background: rgba(24,200,200,0.20); }"));
    return b;
}

QPlainTextEdit* text_box(const QString& placeholder, int min_height, QWidget* parent, const QString& padding, int px) {
    auto* e = new QPlainTextEdit(parent);
    e->setPlaceholderText(placeholder);
    e->setMinimumHeight(min_height);
    pal::set_stylesheet(e, QStringLiteral("QPlainTextEdit { background: #161B23; color: #F5F7FA; border: 1px solid #252a33; "
                                          "border-radius: 8px; padding: %1; font-size: %2px; }"
                                          "QPlainTextEdit:focus { border: 1px solid #18C8C8; }")
                               .arg(padding)
                               .arg(px));
    return e;
}

QLineEdit* instruction_line(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setPlaceholderText(QStringLiteral("\u2026or type your own instruction"));
    pal::set_stylesheet(e, QStringLiteral("QLineEdit { background: #161B23; color: #F5F7FA; border: 1px solid #252a33; "
                                          "border-radius: 8px; padding: 7px 11px; font-size: 13px; }"
                                          "QLineEdit:focus { border: 1px solid #18C8C8; }"));
    return e;
}

QPushButton* primary(const QString& text, const QString& padding, QWidget* parent, int px, bool hover) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    QString qss = QStringLiteral("QPushButton { background: #18C8C8; color: #0F1115; border: none; border-radius: 8px; "
                                 "padding: %1; font-size: %2px; font-weight: 700; }"
                                 "QPushButton:disabled { background: #22303a; color: #4a515c; }")
                      .arg(padding)
                      .arg(px);
    if (hover) qss += QStringLiteral("QPushButton:hover:enabled { background: #2ed8d8; }");
    pal::set_stylesheet(b, qss);
    return b;
}

QPushButton* quiet(const QString& text, const QString& color, const QString& padding, QWidget* parent, bool hover) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    QString qss = QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid rgba(255,255,255,0.18); "
                                 "border-radius: 8px; padding: %2; font-size: 12px; font-weight: 400; }"
                                 "QPushButton:disabled { color: #4a515c; }")
                      .arg(color, padding);
    if (hover) qss += QStringLiteral("QPushButton:hover:enabled { border-color: #18C8C8; }");
    pal::set_stylesheet(b, qss);
    return b;
}

}  // namespace orvane::gui::text_tools::looks
