// Saying a short message nobody clicked for (timers, the activity monitor,
// hotkeys, buttons outside the main window) where the person is looking: a
// toast in the parent's window while that window (or a dialog it owns) is
// in front, else the floating message card, with the same button.
#pragma once

#include <QString>
#include <functional>
#include <variant>

class QWidget;

namespace orvane::gui::surfaces {

class Toast;
class DictationStopped;

// True when the widget's window is shown, not minimised and the active
// window, or when the active window is a dialog owned by it (up to 8 owners
// up); false on any doubt.
bool in_front(const QWidget* widget);

struct SayOptions {
    QString kind = QStringLiteral("info");
    QString position = QStringLiteral("bottom-right");
    QString action_label;
    std::function<void()> action_callback;
    int duration_ms = 0;  // 0: the surface's own time
    // kind and position play no part when the card speaks.
};

// What was shown: a toast, the floating card, or nothing (blank message).
using Said = std::variant<std::monostate, Toast*, DictationStopped*>;

Said say(QWidget* parent, const QString& message, const SayOptions& options = {});

}  // namespace orvane::gui::surfaces
