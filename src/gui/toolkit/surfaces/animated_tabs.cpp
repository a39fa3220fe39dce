#include "gui/toolkit/surfaces/animated_tabs.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <algorithm>

namespace orvane::gui::surfaces {

// ------------------------------------------------------------- the tab bar

_HoverTabBar::_HoverTabBar(QWidget* parent) : QTabBar(parent) {
    setMouseTracking(true);
    ax_ = new QPropertyAnimation(this, "underlineX", this);
    aw_ = new QPropertyAnimation(this, "underlineW", this);
    for (auto* a : {ax_, aw_}) {
        a->setDuration(kUnderlineMs);
        a->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(this, &QTabBar::currentChanged, this, &_HoverTabBar::slide_to);
}

void _HoverTabBar::setUnderlineX(int x) {
    if (x == ux_) return;
    ux_ = x;
    update();
}

void _HoverTabBar::setUnderlineW(int w) {
    if (w == uw_) return;
    uw_ = w;
    update();
}

std::pair<int, int> _HoverTabBar::underline_for(int index) const {
    const QRect r = tabRect(index);
    return {r.x() + kUnderlineInset, std::max(0, r.width() - 2 * kUnderlineInset)};
}

void _HoverTabBar::slide_to(int index) {
    const auto [x, w] = underline_for(index);
    ax_->stop();
    aw_->stop();
    ax_->setStartValue(ux_);
    ax_->setEndValue(x);
    aw_->setStartValue(uw_);
    aw_->setEndValue(w);
    ax_->start();
    aw_->start();
}

void _HoverTabBar::mouseMoveEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void _HoverTabBar::leaveEvent(QEvent* event) {
    hovered_ = -1;
    update();
    QTabBar::leaveEvent(event);
}

void _HoverTabBar::showEvent(QShowEvent* event) {
    QTabBar::showEvent(event);
    ax_->stop();
    aw_->stop();
    const auto [x, w] = underline_for(currentIndex());
    ux_ = x;
    uw_ = w;
    update();
}

void _HoverTabBar::paintEvent(QPaintEvent* event) {
    QTabBar::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (hovered_ >= 0 && hovered_ < count() && hovered_ != currentIndex()) {
        QPainterPath chip;
        chip.addRoundedRect(QRectF(tabRect(hovered_).adjusted(4, 4, -4, -4)), 6, 6);
        p.fillPath(chip, QColor(255, 255, 255, 14));
    }
    if (uw_ > 0) {
        QPainterPath line;
        line.addRoundedRect(QRectF(ux_, height() - 3, uw_, 2), 1, 1);
        p.fillPath(line, palette().color(QPalette::Highlight));
    }
}

// ------------------------------------------------------- the tab widget

AnimatedTabWidget::AnimatedTabWidget(QWidget* parent, int duration_ms) : QTabWidget(parent), duration_ms_(duration_ms) {
    bar_ = new _HoverTabBar(this);
    setTabBar(bar_);
    connect(this, &QTabWidget::currentChanged, this, [this](int) { fade_current(); });
}

QPropertyAnimation* AnimatedTabWidget::last_fade() const { return fade_; }

QGraphicsOpacityEffect* AnimatedTabWidget::last_effect() const { return effect_; }

void AnimatedTabWidget::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    if (count() > 0) fade_current();
}

void AnimatedTabWidget::fade_current() {
    QWidget* page = currentWidget();
    if (!page) return;
    // Replaces (and frees) whatever effect the page had, its own shadow too.
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    // Owned by the effect: a page faded again mid-way frees the old one.
    auto* anim = new QPropertyAnimation(effect, "opacity", effect);
    anim->setDuration(duration_ms_);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // Queued: removing the effect frees the animation that sends this.
    connect(
        anim, &QPropertyAnimation::finished, page,
        [page, e = QPointer<QGraphicsOpacityEffect>(effect)] {
            if (e && page->graphicsEffect() == e) page->setGraphicsEffect(nullptr);
        },
        Qt::QueuedConnection);
    effect_ = effect;
    fade_ = anim;
    anim->start();
}

}  // namespace orvane::gui::surfaces
