#include "gui/controls/bubble_popup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/theme/palettes.h"

namespace orvane::gui::controls {

BubblePopup::BubblePopup(int width, QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The window follows its content, wrapped texts included.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("bubbleCard"));
    card_->setFixedWidth(width);
    theme::palettes::set_stylesheet(card_, QStringLiteral("QFrame#bubbleCard { background: #161A22; border: 1px solid "
                                                          "rgba(255, 255, 255, 18); border-radius: 14px; }"));
    outer->addWidget(card_);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(18, 12, 12, 16);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    close_ = new QPushButton(QStringLiteral("\u2715"), card_);
    close_->setObjectName(QStringLiteral("bubbleClose"));
    close_->setCursor(Qt::PointingHandCursor);
    close_->setFixedSize(24, 24);
    close_->setToolTip(QStringLiteral("Close"));
    theme::palettes::set_stylesheet(close_, QStringLiteral("QPushButton { background: transparent; color: #6a727f; "
                                                           "border: none; font-size: 13px; } QPushButton:hover { "
                                                           "color: #E8EAED; }"));
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(close_);
    column->addLayout(top);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 6, 0);
    body_->setSpacing(0);
    column->addLayout(body_);
}

void BubblePopup::show_centered() {
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void BubblePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane::gui::controls
