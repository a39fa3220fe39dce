#include "gui/theme/kbd_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "gui/theme/palettes.h"

namespace orvane::gui::theme {

namespace {

QPointer<KeyboardFocusRing>& the_ring() {
    static QPointer<KeyboardFocusRing> ring;
    return ring;
}

bool is_nav_key(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        default:
            return false;
    }
}

}  // namespace

QColor TealFocusFrame::ring_color() {
    QColor c(palettes::current_accent());
    if (!c.isValid()) return fallback_color();
    c.setAlpha(ALPHA);
    return c;
}

void TealFocusFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ring_color(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), RADIUS, RADIUS);
}

KeyboardFocusRing::KeyboardFocusRing(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("_orvane_keyboard_focus_ring"));
}

KeyboardFocusRing* KeyboardFocusRing::install(QApplication* app) {
    if (!app) app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    QPointer<KeyboardFocusRing>& ring = the_ring();
    if (ring) return ring;
    ring = new KeyboardFocusRing(app);
    app->installEventFilter(ring);
    connect(app, &QApplication::focusChanged, ring, &KeyboardFocusRing::on_focus_changed);
    return ring;
}

KeyboardFocusRing* KeyboardFocusRing::instance() { return the_ring(); }

bool KeyboardFocusRing::eventFilter(QObject*, QEvent* event) {
    // Every event of the application passes here: the type comes first.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        if (keyboard_) return false;
        if (!is_nav_key(static_cast<QKeyEvent*>(event)->key())) return false;
        keyboard_ = true;
        // The focus change the key causes moves the frame on from here.
        attach(QApplication::focusWidget());
    } else if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) {
        if (!keyboard_) return false;
        keyboard_ = false;
        attach(nullptr);
    }
    return false;
}

void KeyboardFocusRing::on_focus_changed(QWidget*, QWidget* now) {
    if (keyboard_) attach(now);
}

void KeyboardFocusRing::attach(QWidget* widget) {
    try {
        if (!widget || widget->isWindow()) {
            if (frame_) {
                frame_->setWidget(nullptr);
                frame_->hide();
            }
            return;
        }
        if (!frame_) frame_ = new TealFocusFrame;
        frame_->setWidget(widget);
        frame_->show();
        frame_->raise();
    } catch (...) {
        // No ring this time.
    }
}

}  // namespace orvane::gui::theme
