// The shared animations: a one-shot property animation with token defaults,
// fades, glows (fixed, breathing, under the pointer), a confetti burst and a
// shimmering placeholder, all honouring one switch, reduced motion.
//
// Durations come from the motion tokens.  Frame-driven effects advance one
// frame per step(), which their timer calls; tests call it themselves.
#pragma once

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "gui/theme/tokens.h"

class QAbstractButton;

class QGraphicsOpacityEffect;


namespace orvane::gui::theme::motion {

void set_reduce_motion(bool enabled);
bool reduce_motion_enabled();

// standard InOutCubic, decelerate OutCubic, accelerate InCubic, bounce
// OutBack (overshoot 1.2), sine_in_out InOutSine; anything else InOutCubic.
QEasingCurve easing(const QString& name);

// Animates a property of `target` (the animation is its child and deletes
// itself when it stops).  Under reduced motion it runs 1 ms on the standard
// curve, so the end state and on_finished are still reached.
QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& end,
                            int duration_ms = MOTION_NORMAL, const QString& ease = EASE_STANDARD,
                            std::optional<QVariant> start_value = std::nullopt,
                            std::function<void()> on_finished = {});

// A new drop-shadow effect of the glow's colour, blur and offset.
QGraphicsDropShadowEffect* glow_effect(const Glow& glow);

// A new opacity effect at 0, the widget shown, opacity animated to 1.
QPropertyAnimation* fade_in(QWidget* widget, int duration_ms = MOTION_NORMAL, const QString& ease = EASE_DECELERATE,
                            std::function<void()> on_finished = {});
// A new opacity effect at 1 animated to 0; then hidden (when asked) and
// on_finished called.
QPropertyAnimation* fade_out(QWidget* widget, int duration_ms = MOTION_NORMAL, const QString& ease = EASE_ACCELERATE,
                             bool hide_on_finished = true, std::function<void()> on_finished = {});

// A breathing glow from `base` to `peak` and back once a period, for a
// few breaths after each start; then it rests on `base` and wakes nothing
// until started again (each tick repaints everything under the effect).
class GlowPulse : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 33;
    static constexpr int kBreaths = 3;
    GlowPulse(QWidget* widget, const Glow& base, const Glow& peak, int period_ms = MOTION_CONTINUOUS_GLOW,
              int breaths = kBreaths);
    // Begins the breaths again from `base`, with its own glow effect put
    // back on the widget when the widget holds another meanwhile.
    void start();
    // Rests on `base`; says so with rested().
    void stop();
    // One tick: t advances 33 ms (modulo the period) and the glow follows;
    // the last breath ends in stop().
    void step();
    // 0.5 - 0.5 cos(2 pi t / period).
    static double mix_at(int t_ms, int period_ms);
    // base + (peak - base) * mix; channels truncated, blur fractional.
    static Glow blend(const Glow& base, const Glow& peak, double mix);
    int elapsed() const { return t_; }
    void set_elapsed(int t_ms) { t_ = t_ms; }
    bool running() const { return timer_ && timer_->isActive(); }
    QGraphicsDropShadowEffect* effect() const;

signals:
    void rested();

private:
    void show_glow(const Glow& g);
    QPointer<QWidget> widget_;
    Glow base_, peak_;
    int period_;
    int breaths_;
    int t_ = 0;
    long long played_ = 0;
    QPointer<QTimer> timer_;
};

// A burst of confetti over a parent; deletes itself after its lifetime.
class ConfettiBurst : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGravity = 0.45;
    static constexpr double kDrag = 0.985;
    static constexpr int kFrameMs = 1000 / 60;  // 16
    static constexpr int kLifetimeMs = MOTION_CONTINUOUS_SLOW;
    struct Particle {
        double x = 0, y = 0, vx = 0, vy = 0;
        QColor color;
        double size = 0, spin = 0, rot = 0;
    };
    // The burst, or nullptr under reduced motion.  Without an origin it
    // starts at (width / 2, height / 3) of the parent.
    static ConfettiBurst* fire(QWidget* parent, std::optional<QPoint> origin = std::nullopt, int count = 50);
    // One frame (the timer's tick).
    void step();
    const std::vector<Particle>& particles() const { return particles_; }
    int elapsed() const { return elapsed_; }
    QPoint origin() const { return origin_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ConfettiBurst(QWidget* parent, QPoint origin, int count);
    std::vector<Particle> particles_;
    QPoint origin_;
    int elapsed_ = 0;
    QTimer timer_;
};

// An invisible carrier of one animatable number.
class AnimatedValue : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE set_value)
public:
    explicit AnimatedValue(QWidget* parent = nullptr);
    float value() const { return value_; }
    void set_value(float v);
signals:
    void value_changed(float value);

private:
    float value_ = 0;
};

// A glow that ramps up while the pointer is over the widget.
class HoverGlow : public QObject {
    Q_OBJECT
public:
    HoverGlow(QWidget* widget, const Glow& peak = GLOW_TEAL_FAINT, int duration_ms = MOTION_NORMAL);
    void install();
    // Ramps to a target between 0 and 1 (nothing before install()).
    void ramp(double target);
    QGraphicsDropShadowEffect* effect() const;
    // The running ramp, if any.
    QVariantAnimation* current_ramp() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_level(double v);
    QPointer<QWidget> widget_;
    QPointer<QGraphicsDropShadowEffect> effect_;
    Glow peak_;
    int duration_;
    QPointer<QVariantAnimation> ramp_;
};

// A pill that shimmers while an answer is on its way: it moves only while
// it is on screen, and never again once stopped.
class LoadingShimmer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 33;
    static constexpr double kPhaseStep = 0.020625;
    explicit LoadingShimmer(int width = 180, int height = 12, QWidget* parent = nullptr);
    void stop();
    void step();
    double phase() const { return phase_; }
    void set_phase(double p) { phase_ = p; }
    bool running() const { return timer_.isActive(); }
    // The gradient stops for a phase, in the order they take effect.
    static std::vector<std::pair<double, QColor>> stops(double phase);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double phase_ = 0;
    bool stopped_ = false;
    QTimer timer_;
};

// The text caret blinks while the person is at it and then rests, shown
// and still: after `rest_after_ms` without a key, click or focus change the
// application's cursor flash time goes to 0 (each blink repaints the field
// and what lies under it); the next key, click or focus change puts the
// person's flash time back.  Watches the whole application; one per run.
class CaretRest : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestAfterMs = 10000;
    explicit CaretRest(QObject* parent = nullptr, int rest_after_ms = kRestAfterMs);
    ~CaretRest() override;
    bool resting() const { return resting_; }
    // What the next key or click wakes the caret with.
    int flash_ms() const { return flash_ms_; }
    // What the timer does after `rest_after_ms` of quiet.
    void rest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wake();
    QTimer timer_;
    int flash_ms_ = 0;
    bool resting_ = false;
};

// Offered for any widget; no window uses them yet.
void install_press_feedback(QAbstractButton* button);
void install_cursor_pointer(const std::vector<QWidget*>& widgets);

}  // namespace orvane::gui::theme::motion
