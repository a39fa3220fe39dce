#include "gui/anywhere/shortcuts/key_capture_button.h"

#include <QKeyEvent>

#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"

namespace orvane::gui::shortcuts {

namespace {

// The modifier a modifier key stands for (its own state is not yet in the
// event's modifiers when it goes down, and already gone when it comes up).
Qt::KeyboardModifiers modifier_of(int key) {
    switch (key) {
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R: return Qt::MetaModifier;
        default: return Qt::NoModifier;
    }
}

}  // namespace

KeyCaptureButton::KeyCaptureButton(std::string combo, QWidget* parent)
    : QPushButton(parent), combo_(std::move(combo)) {
    setObjectName(QStringLiteral("keyCapture"));
    // The secondary button's look, sized so the longest chord fits 150 px.
    theme::palettes::set_stylesheet(this, theme::stylesheets::secondary_button(QStringLiteral("keyCapture")) +
                                              QStringLiteral(" QPushButton#keyCapture { padding: 6px 8px; "
                                                             "font-size: 12px; min-height: 0px; }"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!listening_) start_listening();
    });
    repaint_text();
}

QString KeyCaptureButton::listening_text() { return QStringLiteral("Press a shortcut\u2026  \u00b7  Esc cancels"); }
QString KeyCaptureButton::empty_text() { return QStringLiteral("Click to set"); }

void KeyCaptureButton::set_combo(std::string combo) {
    combo_ = std::move(combo);
    repaint_text();
}

void KeyCaptureButton::repaint_text() {
    if (listening_) {
        // The cheat sheet holds the button to 150 px: when the words do not
        // fit that on one line they go on two, split at the dot, so none is
        // cut off.  A button free to grow keeps them on one line.
        const QString full = listening_text();
        const int room = maximumWidth() - 20;
        setText(maximumWidth() >= QWIDGETSIZE_MAX || fontMetrics().horizontalAdvance(full) <= room
                    ? full
                    : QString(full).replace(QStringLiteral("  \u00b7  "), QStringLiteral("\n")));
        return;
    }
    const QString pretty = pretty_combo(combo_);
    setText(pretty.isEmpty() ? empty_text() : pretty);
}

void KeyCaptureButton::start_listening() {
    seen_ = Qt::NoModifier;
    real_key_ = false;
    listening_ = true;
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    repaint_text();
}

void KeyCaptureButton::stop_listening() {
    if (!listening_) return;
    listening_ = false;
    releaseKeyboard();
    repaint_text();
}

void KeyCaptureButton::take(const std::string& combo) {
    combo_ = combo;
    stop_listening();
    emit captured(QString::fromStdString(combo));
}

void KeyCaptureButton::keyPressEvent(QKeyEvent* event) {
    if (!listening_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        stop_listening();
        return;
    }
    seen_ |= event->modifiers() | modifier_of(key);
    if (is_modifier_key(key)) return;
    real_key_ = true;
    if (auto combo = keyevent_to_combo(key, event->modifiers())) take(*combo);
}

void KeyCaptureButton::keyReleaseEvent(QKeyEvent* event) {
    if (!listening_) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (real_key_ || !is_modifier_key(event->key()) || event->isAutoRepeat()) return;
    if (auto combo = modifiers_to_combo(seen_)) take(*combo);
}

void KeyCaptureButton::focusOutEvent(QFocusEvent* event) {
    stop_listening();
    QPushButton::focusOutEvent(event);
}

}  // namespace orvane::gui::shortcuts
