#include "gui/theme/transitions.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace orvane::gui::theme::transitions {

namespace {

constexpr char kSlotName[] = "_zuveve_anim";

// The widget's slot: a small child that points at the running animation.
class Slot : public QObject {
public:
    explicit Slot(QWidget* owner) : QObject(owner) { setObjectName(QString::fromLatin1(kSlotName)); }
    QPointer<QAbstractAnimation> anim;
};

Slot* slot_of(QWidget* widget, bool make) {
    auto* slot = widget->findChild<Slot*>(QString::fromLatin1(kSlotName), Qt::FindDirectChildrenOnly);
    if (!slot && make) slot = new Slot(widget);
    return slot;
}

void keep(QWidget* widget, QAbstractAnimation* anim) {
    Slot* slot = slot_of(widget, true);
    if (slot->anim && slot->anim != anim) slot->anim->stop();
    slot->anim = anim;
}

QGraphicsOpacityEffect* opacity_effect(QWidget* widget) {
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(widget->isWindow() ? widget->windowOpacity() : 1.0);
    widget->setGraphicsEffect(effect);
    return effect;
}

QPropertyAnimation* opacity_animation(QWidget* widget, QGraphicsOpacityEffect* effect, int duration,
                                      const QEasingCurve& curve) {
    auto* anim = new QPropertyAnimation(effect, "opacity", widget);
    anim->setDuration(duration);
    anim->setEasingCurve(curve);
    return anim;
}

}  // namespace

QAbstractAnimation* running(QWidget* widget) {
    if (!widget) return nullptr;
    Slot* slot = slot_of(widget, false);
    return slot ? slot->anim.data() : nullptr;
}

QPropertyAnimation* fade_in(QWidget* widget, int duration, double start, double end, QEasingCurve curve) {
    if (!widget) return nullptr;
    if (QAbstractAnimation* old = running(widget)) old->stop();
    QGraphicsOpacityEffect* effect = opacity_effect(widget);
    effect->setOpacity(start);
    QPropertyAnimation* anim = opacity_animation(widget, effect, duration, curve);
    anim->setStartValue(start);
    anim->setEndValue(end);
    if (end >= 0.999) {
        QPointer<QWidget> w(widget);
        QPointer<QGraphicsOpacityEffect> e(effect);
        QObject::connect(anim, &QAbstractAnimation::finished, widget, [w, e] {
            if (w && e && w->graphicsEffect() == e) w->setGraphicsEffect(nullptr);
        });
    }
    keep(widget, anim);
    anim->start();
    return anim;
}

QPropertyAnimation* fade_out(QWidget* widget, int duration, std::function<void()> on_done, QEasingCurve curve) {
    if (!widget) return nullptr;
    if (QAbstractAnimation* old = running(widget)) old->stop();
    QGraphicsOpacityEffect* effect = opacity_effect(widget);
    QPropertyAnimation* anim = opacity_animation(widget, effect, duration, curve);
    anim->setStartValue(effect->opacity());
    anim->setEndValue(0.0);
    if (on_done) QObject::connect(anim, &QAbstractAnimation::finished, widget, std::move(on_done));
    keep(widget, anim);
    anim->start();
    return anim;
}

QPropertyAnimation* slide_up_fade_in(QWidget* widget, int distance, int duration, QEasingCurve curve) {
    if (!widget) return nullptr;
    const QPoint target = widget->pos();
    widget->move(target + QPoint(0, distance));
    auto* move = new QPropertyAnimation(widget, "pos", widget);
    move->setDuration(duration);
    move->setEasingCurve(curve);
    move->setStartValue(widget->pos());
    move->setEndValue(target);
    move->start();
    fade_in(widget, duration, 0.0, 1.0, curve);
    return move;
}

QPropertyAnimation* animate_geometry(QWidget* widget, const QRect& end, int duration, QEasingCurve curve) {
    if (!widget) return nullptr;
    auto* anim = new QPropertyAnimation(widget, "geometry", widget);
    anim->setDuration(duration);
    anim->setEasingCurve(curve);
    anim->setStartValue(widget->geometry());
    anim->setEndValue(end);
    keep(widget, anim);
    anim->start();
    return anim;
}

QVariantAnimation* tween_value(std::function<double()> getter, std::function<void(double)> setter, double end,
                               int duration, QEasingCurve curve, QObject* parent) {
    auto* anim = new QVariantAnimation(parent);
    anim->setDuration(duration);
    anim->setEasingCurve(curve);
    anim->setStartValue(getter ? getter() : 0.0);
    anim->setEndValue(end);
    if (setter)
        QObject::connect(anim, &QVariantAnimation::valueChanged, anim,
                         [setter = std::move(setter)](const QVariant& v) { setter(v.toDouble()); });
    anim->start();
    return anim;
}

QPropertyAnimation* pulse_opacity(QWidget* widget, double lowest, double highest, int duration) {
    if (!widget) return nullptr;
    if (QAbstractAnimation* old = running(widget)) old->stop();
    QGraphicsOpacityEffect* effect = opacity_effect(widget);
    effect->setOpacity(highest);
    QPropertyAnimation* anim = opacity_animation(widget, effect, duration, QEasingCurve::InOutSine);
    anim->setStartValue(highest);
    anim->setKeyValueAt(0.5, lowest);
    anim->setEndValue(highest);
    anim->setLoopCount(-1);
    keep(widget, anim);
    anim->start();
    return anim;
}

void stop_pulse(QWidget* widget) {
    if (!widget) return;
    if (QAbstractAnimation* anim = running(widget)) anim->stop();
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) effect->setOpacity(1.0);
}

}  // namespace orvane::gui::theme::transitions
