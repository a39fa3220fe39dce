#include "gui/toolkit/surfaces/say.h"

#include <QApplication>
#include <QWidget>

#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/toast.h"

namespace orvane::gui::surfaces {

bool in_front(const QWidget* widget) {
    if (!widget) return false;
    const QWidget* window = widget->window();
    if (!window || !window->isVisible() || window->isMinimized()) return false;
    const QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    if (active == window) return true;
    // A dialog of this window (or of one of its dialogs) in front.
    const QWidget* owner = active;
    for (int i = 0; i < 8 && owner; ++i) {
        const QWidget* parent = owner->parentWidget();
        if (!parent) return false;
        owner = parent->window();
        if (owner == window) return true;
    }
    return false;
}

Said say(QWidget* parent, const QString& message, const SayOptions& options) {
    if (message.trimmed().isEmpty()) return {};
    if (parent && in_front(parent)) {
        ToastOptions t;
        t.position = options.position;
        t.action_label = options.action_label;
        t.action_callback = options.action_callback;
        t.duration_ms = options.duration_ms;
        if (Toast* toast = show_toast(parent->window(), message, options.kind, t)) return toast;
    }
    FloatingOptions f;
    f.duration_ms = options.duration_ms;
    f.action_label = options.action_label;
    f.action_callback = options.action_callback;
    if (DictationStopped* card = show_floating_message(message, f)) return card;
    return {};
}

}  // namespace orvane::gui::surfaces
