// Saying a short message where the person is looking: a toast in the
// parent's window while that window (or a dialog it owns) is in front, else
// the desktop capsule, with the same button.
#pragma once

#include <QString>
#include <functional>
#include <variant>

class QWidget;

namespace orvane::gui::surfaces {

class Toast;
class DesktopCapsule;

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
};

// What was shown: a toast, a capsule, or nothing (blank message, or the
// capsule could not be made).
using Said = std::variant<std::monostate, Toast*, DesktopCapsule*>;

Said say(QWidget* parent, const QString& message, const SayOptions& options = {});

}  // namespace orvane::gui::surfaces
