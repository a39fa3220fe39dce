#include "gui/anywhere/quick_capture/quick_add.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::quick {

namespace tk = orvane::gui::theme;
using tk::palettes::set_stylesheet;

QuickAddPopup::QuickAddPopup(QWidget* parent) : controls::BubblePopup(kQuickAddWidth, parent) {
    setObjectName(QStringLiteral("quick_add"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* title = new QLabel(QStringLiteral("Add a task"), card());
    set_stylesheet(title, QStringLiteral("QLabel { color: %1; font-size: 13px; font-weight: 700; background: transparent; }")
                              .arg(QLatin1String(tk::TEXT_PRIMARY)));
    input_ = new QLineEdit(card());
    input_->setObjectName(QStringLiteral("quick_add_input"));
    input_->setMinimumHeight(38);
    input_->setPlaceholderText(QStringLiteral("Type a task and press Enter\u2026"));
    set_stylesheet(input_, QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 10px; padding: 0 12px; font-size: 14px; }"
                                          "QLineEdit:focus { border-color: rgba(24,200,200,0.60); }")
                               .arg(QLatin1String(tk::BG_INPUT), QLatin1String(tk::TEXT_PRIMARY),
                                    QLatin1String(tk::BORDER_STRONG)));
    hint_ = new QLabel(QStringLiteral("Adds to today's list \u00b7 Esc to cancel"), card());
    hint_->setTextFormat(Qt::PlainText);
    hint_->setObjectName(QStringLiteral("quick_add_hint"));
    set_stylesheet(hint_, QStringLiteral("QLabel { color: #6a727f; font-size: 11px; background: transparent; }"));
    body()->addWidget(title);
    body()->addWidget(input_);
    body()->addWidget(hint_);
    connect(input_, &QLineEdit::returnPressed, this, &QuickAddPopup::on_enter);
}

void QuickAddPopup::show_centered() {
    adjustSize();
    try {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - width()) / 2,
                 area.top() + (area.height() - height()) / 2 - kQuickAddRaise);
        }
    } catch (...) {
    }
    show();
    raise();
    activateWindow();
    try {
        controls::strip_window_chrome(static_cast<std::uint64_t>(winId()));
    } catch (...) {
    }
    try {
        controls::pop_in(this);
    } catch (...) {
    }
    focus_input();
}

void QuickAddPopup::focus_input() {
    input_->setFocus(Qt::ActiveWindowFocusReason);
    input_->selectAll();
}

void QuickAddPopup::on_enter() {
    if (!input_->isEnabled()) return;
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    emit submitted(text);
}

void QuickAddPopup::flash_confirm(const QString& message, bool ok) {
    input_->setEnabled(false);
    hint_->setText(message);
    set_stylesheet(hint_, QStringLiteral("QLabel { color: %1; font-size: 12px; font-weight: 600; background: transparent; }")
                              .arg(QLatin1String(ok ? "#3DDC97" : "#F2C230")));
    QTimer::singleShot(kFlashMs, this, [this] { close(); });
}

}  // namespace orvane::gui::quick
