#include "gui/preferences/agent_settings/blocks.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/theme/palettes.h"

namespace orvane::gui::agent_settings {

QLabel* muted_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

QPushButton* secondary_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("secondary", true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* danger_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("danger", true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QFrame* framed_block(QVBoxLayout** column, int left, int top, int right, int bottom, int spacing, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("settingsBlock"));
    theme::palettes::set_stylesheet(
        frame, QStringLiteral("QFrame#settingsBlock { border: 1px solid #2A3140; border-radius: 8px; }"));
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(left, top, right, bottom);
    col->setSpacing(spacing);
    if (column) *column = col;
    return frame;
}

QLabel* bold_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, QStringLiteral("font-weight: 700;"));
    return l;
}

}  // namespace orvane::gui::agent_settings
