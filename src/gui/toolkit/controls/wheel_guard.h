// The wheel never changes a setting: a wheel turned over a dropdown, a
// number, time or date box, a slider or a dial is taken from that control
// and offered to the scrolling areas above it, so the page keeps scrolling
// under the pointer.  Clicking, typing, arrow keys, dragging and an open
// dropdown's list work as before.  One filter on the application object.
#pragma once

#include <QObject>

class QApplication;
class QWheelEvent;
class QWidget;

namespace orvane::gui::controls::wheel_guard {

// Whether the wheel is taken from this object's kind of control.
bool is_guarded(const QObject* object);

class WheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the filter on the application once and answers it (a second call
// answers the same one); nullptr without an application.
WheelGuard* install(QApplication* app);
void uninstall(QApplication* app);

// Offers a copy of the wheel to the scrolling areas above the widget,
// nearest first, up to its window; true when one of them moved.
bool forward_wheel(QWidget* widget, const QWheelEvent* event);

}  // namespace orvane::gui::controls::wheel_guard
