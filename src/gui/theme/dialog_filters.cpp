#include "gui/theme/dialog_filters.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "gui/theme/motion.h"

namespace orvane::gui::theme {

namespace {

constexpr char kNoEntrance[] = "zuveve_no_entrance";
constexpr char kEntranceDone[] = "_zuveve_entrance_done";
constexpr char kNoInteraction[] = "zuveve_no_interaction";
constexpr char kInteractionDone[] = "_zuveve_interaction_done";

bool flag(const QObject* o, const char* name) { return o->property(name).toBool(); }

// The dialog whose first Show this is and that the filter has not handled
// yet, or nullptr.
QDialog* first_show(QObject* watched, QEvent* event, const char* skip, const char* done) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return nullptr;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || flag(dialog, done) || flag(dialog, skip)) return nullptr;
    dialog->setProperty(done, true);
    return dialog;
}

template <class Filter>
Filter* install_once(QPointer<Filter>& slot) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (slot) return slot;
    slot = new Filter(app);
    app->installEventFilter(slot);
    return slot;
}

// A field the person can type or choose in.  A read-only line edit is not
// one: Qt's own first focus often lands there, and it must not keep it.
bool is_input(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    return qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

bool takes_focus(const QWidget* w) {
    if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    const auto* line = qobject_cast<const QLineEdit*>(w);
    return !(line && line->isReadOnly());
}

template <class T>
bool focus_first_of(QDialog* dialog) {
    for (T* w : dialog->findChildren<T*>()) {
        if (!takes_focus(w)) continue;
        w->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

}  // namespace

bool DialogEntranceFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    if (QDialog* dialog = first_show(watched, event, kNoEntrance, kEntranceDone)) {
        // Next turn: the dialog has its final position by then.
        QTimer::singleShot(0, dialog, [dialog] { animate_dialog_open(dialog); });
    }
    return false;
}

bool DialogInteractionFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    if (QDialog* dialog = first_show(watched, event, kNoInteraction, kInteractionDone))
        QTimer::singleShot(0, dialog, [dialog] { focus_first_input(dialog); });
    return false;
}

DialogEntranceFilter* install_dialog_entrance_filter() {
    static QPointer<DialogEntranceFilter> filter;
    return install_once(filter);
}

DialogInteractionFilter* install_dialog_interaction_filter() {
    static QPointer<DialogInteractionFilter> filter;
    return install_once(filter);
}

void animate_dialog_open(QDialog* dialog, int rise_px, int duration_ms, const QString& ease) {
    if (!dialog || motion::reduce_motion_enabled()) return;
    try {
        auto* effect = new QGraphicsOpacityEffect(dialog);
        effect->setOpacity(0.0);
        dialog->setGraphicsEffect(effect);  // the dialog's own effect goes
        QPointer<QDialog> guard(dialog);
        QPointer<QGraphicsOpacityEffect> mine(effect);
        motion::animate(effect, "opacity", 1.0, duration_ms, ease, 0.0, [guard, mine] {
            if (guard && mine && guard->graphicsEffect() == mine) guard->setGraphicsEffect(nullptr);
        });
        const QPoint end = dialog->pos();
        const QPoint start = end + QPoint(0, rise_px);
        dialog->move(start);
        motion::animate(dialog, "pos", end, duration_ms, ease, start);
    } catch (...) {
        // Shown without the entrance.
    }
}

void focus_first_input(QDialog* dialog) {
    if (!dialog) return;
    try {
        if (is_input(dialog->focusWidget())) return;
        if (focus_first_of<QLineEdit>(dialog)) return;
        if (focus_first_of<QPlainTextEdit>(dialog)) return;
        if (focus_first_of<QTextEdit>(dialog)) return;
        if (focus_first_of<QComboBox>(dialog)) return;
        focus_first_of<QAbstractSpinBox>(dialog);
    } catch (...) {
        // The dialog keeps its focus.
    }
}

}  // namespace orvane::gui::theme
