// Interruptible transitions with durations of their own.  The animation
// running on a widget is kept in the widget's slot, and the next transition
// on the same widget stops it first, so a widget faded again mid-fade never
// has two animations fighting over it.  Fades on one widget share one
// opacity effect.  These do not consult reduced motion, and none shows or
// hides the widget: the caller does (typically hiding in on_done).
#pragma once

#include <QEasingCurve>
#include <QRect>
#include <functional>

class QAbstractAnimation;
class QObject;
class QPropertyAnimation;
class QVariantAnimation;
class QWidget;

namespace orvane::gui::theme::transitions {

inline constexpr int DURATION_FAST = 140;
inline constexpr int DURATION_NORMAL = 200;
inline constexpr int DURATION_SLOW = 280;
inline constexpr int DURATION_LONG = 420;

inline constexpr QEasingCurve::Type EASING_OUT = QEasingCurve::OutCubic;      // entering, settling
inline constexpr QEasingCurve::Type EASING_IN = QEasingCurve::InCubic;        // leaving
inline constexpr QEasingCurve::Type EASING_INOUT = QEasingCurve::InOutCubic;
inline constexpr QEasingCurve::Type EASING_OUT_BACK = QEasingCurve::OutBack;

// Fades the widget's opacity from `start` to `end`.  A fade to 0.999 or more
// takes the effect off when it finishes (a widget left under an opacity
// effect is painted through an offscreen buffer, which breaks stylesheet
// hover repaints on some platforms).
QPropertyAnimation* fade_in(QWidget* widget, int duration = DURATION_NORMAL, double start = 0.0, double end = 1.0,
                            QEasingCurve curve = EASING_OUT);
// From the present opacity (1, or a window's own opacity, without an
// effect) to 0, then on_done.
QPropertyAnimation* fade_out(QWidget* widget, int duration = DURATION_NORMAL, std::function<void()> on_done = {},
                             QEasingCurve curve = EASING_IN);
// Moves the widget `distance` px down and back to where it stood, fading in
// alongside (only the fade is kept in the slot); answers the move.
QPropertyAnimation* slide_up_fade_in(QWidget* widget, int distance = 12, int duration = DURATION_SLOW,
                                     QEasingCurve curve = EASING_OUT);
QPropertyAnimation* animate_geometry(QWidget* widget, const QRect& end, int duration = DURATION_NORMAL,
                                     QEasingCurve curve = EASING_OUT);
// Animates a number from getter() to `end`, calling setter each frame.
// The animation carries the number itself; it is a child of `parent` when
// one is given, else the caller owns it.
QVariantAnimation* tween_value(std::function<double()> getter, std::function<void(double)> setter, double end,
                               int duration = DURATION_NORMAL, QEasingCurve curve = EASING_OUT,
                               QObject* parent = nullptr);
// Highest to lowest (half way) and back, for ever, until stop_pulse.
QPropertyAnimation* pulse_opacity(QWidget* widget, double lowest = 0.55, double highest = 1.0, int duration = 900);
// Stops the widget's running transition and leaves it fully opaque.
void stop_pulse(QWidget* widget);

// The transition most recently started on the widget (nullptr when none).
QAbstractAnimation* running(QWidget* widget);

}  // namespace orvane::gui::theme::transitions
