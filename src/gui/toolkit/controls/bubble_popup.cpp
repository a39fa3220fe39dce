#include "gui/toolkit/controls/bubble_popup.h"

#include <QCursor>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/toolkit/surfaces/panel.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::controls {

namespace tk = theme;

namespace {

QString close_qss(int radius) {
    return QStringLiteral(
               "QPushButton#bubbleClose { background: rgba(255,255,255,0.06); color: #cfd6e0; border: none; "
               "font-size: 14px; font-weight: 700; padding: 0px; min-width: 0px; min-height: 0px; "
               "border-radius: %1px; }"
               "QPushButton#bubbleClose:hover { background: rgba(255,255,255,0.16); color: #F5F7FA; }")
        .arg(radius);
}

// The panel's round close button in the popup's own look.
QPushButton* make_close(QWidget* parent, int size) {
    QPushButton* b = surfaces::close_button(parent, {}, size);
    b->setObjectName(QStringLiteral("bubbleClose"));
    b->setFocusPolicy(Qt::NoFocus);
    tk::palettes::set_stylesheet(b, close_qss(size / 2));
    return b;
}

// Keeps a corner button in its place on the target; lives with the button.
class CornerKeeper : public QObject {
public:
    CornerKeeper(QPushButton* button, QWidget* target, int inset)
        : QObject(button), button_(button), target_(target), inset_(inset) {
        target->installEventFilter(this);
        place();
    }
    void place() {
        if (!button_ || !target_) return;
        button_->move(std::max(0, target_->width() - button_->width() - inset_), inset_);
        button_->raise();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::Show || t == QEvent::LayoutRequest) place();
        return false;
    }

private:
    QPointer<QPushButton> button_;
    QPointer<QWidget> target_;
    int inset_;
};

}  // namespace

BubblePopup::BubblePopup(int width, QWidget* parent, bool accent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    const int pad = tk::SHADOW_SOFT_PAD;
    if (width != 0) setFixedWidth(width + 2 * pad);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSpacing(0);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("bubbleCard"));
    tk::palettes::set_stylesheet(card_, QStringLiteral("QFrame#bubbleCard { background: %1; border: 1px solid %2; "
                                                       "border-radius: %3px; }")
                                            .arg(QLatin1String(tk::PANEL_BG),
                                                 accent ? QString::fromLatin1(tk::DEFAULT_BORDER_BRAND)
                                                        : QString::fromLatin1(tk::PANEL_BORDER))
                                            .arg(tk::PANEL_RADIUS));
    bubble_shadow(card_);
    outer->addWidget(card_);
    body_ = new QVBoxLayout(card_);
    body_->setContentsMargins(20, 18, 20, 18);
    body_->setSpacing(10);
    close_ = make_close(card_, BUBBLE_CLOSE_SIZE);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    card_->installEventFilter(this);
    place_close();
}

void BubblePopup::place_close() {
    try {
        close_->move(std::max(0, card_->width() - BUBBLE_CLOSE_SIZE - BUBBLE_CLOSE_INSET), BUBBLE_CLOSE_INSET);
        close_->raise();
    } catch (...) {
        // The button stays where it was.
    }
}

bool BubblePopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::Show || t == QEvent::LayoutRequest) place_close();
    }
    return QWidget::eventFilter(watched, event);
}

void BubblePopup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    place_close();
}

void BubblePopup::show_centered() {
    adjustSize();
    place_close();
    try {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
    } catch (...) {
        // Left where it is.
    }
    show();
    raise();
    activateWindow();
    try {
        strip_window_chrome(static_cast<std::uint64_t>(winId()));
    } catch (...) {
    }
    try {
        pop_in(this);
    } catch (...) {
    }
}

void BubblePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void pop_in(QWidget* window, int rise, int duration_ms) {
    if (!window) return;
    namespace motion = tk::motion;
    if (motion::reduce_motion_enabled()) {
        window->setWindowOpacity(1.0);
        return;
    }
    try {
        QPointer<QWidget> w(window);
        window->setWindowOpacity(0.0);
        motion::animate(window, "windowOpacity", 1.0, duration_ms, QString::fromLatin1(tk::EASE_STANDARD), 0.0,
                        [w] {
                            if (w) w->setWindowOpacity(1.0);
                        });
        const QPoint end = window->pos();
        const QPoint start = end + QPoint(0, std::max(0, rise));
        window->move(start);
        motion::animate(window, "pos", end, duration_ms, QString::fromLatin1(tk::EASE_STANDARD), start);
    } catch (...) {
        try {
            window->setWindowOpacity(1.0);
        } catch (...) {
        }
    }
}

QPushButton* add_corner_close(QWidget* window, const CornerCloseOptions& options) {
    if (!window) return nullptr;
    QWidget* target = options.target ? options.target : window;
    QPushButton* button = make_close(target, options.size);
    QPointer<QWidget> w(window);
    const std::function<void()> on_close = options.on_close;
    QObject::connect(button, &QPushButton::clicked, button, [w, on_close] {
        if (on_close) on_close();
        else if (w) w->close();
    });
    new CornerKeeper(button, target, options.inset);
    return button;
}

QGraphicsDropShadowEffect* bubble_shadow(QWidget* widget) {
    if (!widget) return nullptr;
    QGraphicsDropShadowEffect* effect = tk::motion::glow_effect(tk::SHADOW_SOFT);
    widget->setGraphicsEffect(effect);
    return effect;
}

bool strip_window_chrome(std::uint64_t handle) { return tk::frameless_chrome::strip_hwnd(handle); }

}  // namespace orvane::gui::controls
