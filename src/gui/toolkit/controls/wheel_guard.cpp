#include "gui/toolkit/controls/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDial>
#include <QPointer>
#include <QSlider>
#include <QWheelEvent>

#include "gui/toolkit/controls/app_filter.h"

namespace orvane::gui::controls::wheel_guard {

namespace {
constexpr char kInstanceProperty[] = "_orvane_wheel_guard";
}

bool is_guarded(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           qobject_cast<const QSlider*>(o) || qobject_cast<const QDial*>(o);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    try {
        if (!is_guarded(watched)) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            // Turning the wheel over a control no longer gives it focus.
            if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        auto* wheel = static_cast<QWheelEvent*>(event);
        try {
            forward_wheel(widget, wheel);
        } catch (...) {
        }
        wheel->accept();
        return true;
    } catch (...) {
        return false;
    }
}

bool forward_wheel(QWidget* widget, const QWheelEvent* event) {
    if (!widget || !event) return false;
    QPointer<QWidget> guard(widget);
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (area && area->viewport()) {
            QWidget* viewport = area->viewport();
            QWheelEvent copy(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                             event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                             event->phase(), event->inverted(), Qt::MouseEventNotSynthesized,
                             event->pointingDevice());
            copy.setAccepted(false);
            QCoreApplication::sendEvent(viewport, &copy);
            if (!guard) return false;
            if (copy.isAccepted()) return true;
        }
        if (w->isWindow()) break;
    }
    return false;
}

WheelGuard* install(QApplication* app) {
    if (!app) return nullptr;
    if (auto* existing = qobject_cast<WheelGuard*>(installed_filter(app, kInstanceProperty))) return existing;
    auto* guard = new WheelGuard(app);
    keep_filter(app, kInstanceProperty, guard);
    return guard;
}

void uninstall(QApplication* app) { delete qobject_cast<WheelGuard*>(drop_filter(app, kInstanceProperty)); }

}  // namespace orvane::gui::controls::wheel_guard
