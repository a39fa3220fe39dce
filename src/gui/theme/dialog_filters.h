// Every dialog's first appearance, without any dialog asking for it: it
// fades in while rising into place, and the keyboard focus lands on its
// first field so the person can type at once.  Two application-wide
// filters, each installed once; they act on every QDialog of any class and
// never consume an event.
//
// A dialog opts out with dynamic properties set before its first show:
// `zuveve_no_entrance` (never animated, e.g. one rebuilt in place while
// visible) and `zuveve_no_interaction` (its focus left alone).  The filters
// mark what they handled with `_zuveve_entrance_done` and
// `_zuveve_interaction_done`, so a hide and show cycle changes nothing.
#pragma once

#include <QObject>
#include <QString>

#include "gui/theme/tokens.h"

class QDialog;

namespace orvane::gui::theme {

class DialogEntranceFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class DialogInteractionFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// On the application the first time; later calls answer the same filter.
// nullptr without an application.
DialogEntranceFilter* install_dialog_entrance_filter();
DialogInteractionFilter* install_dialog_interaction_filter();

// The entrance: an opacity effect (replacing the dialog's own effect) fades
// from 0 to 1 while the dialog rises `rise_px` into its present place; the
// effect is removed when the fade ends.  Nothing under reduced motion.  The
// effect sits on the dialog, not on the window's opacity, which flickers
// where the system composes the window.
void animate_dialog_open(QDialog* dialog, int rise_px = 18, int duration_ms = MOTION_DELIBERATE,
                         const QString& ease = QString::fromLatin1(EASE_DECELERATE));

// The first field: kept when the dialog already focused a field (a
// read-only line edit does not count); else the
// first visible, enabled, focusable line edit (not read-only), plain text
// edit, rich text edit, combo box or spin box, classes in that order.
void focus_first_input(QDialog* dialog);

}  // namespace orvane::gui::theme
