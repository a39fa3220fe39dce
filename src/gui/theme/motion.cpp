#include "gui/theme/motion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVariantAnimation>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "core/caught.h"

namespace orvane::gui::theme::motion {

namespace {

std::atomic<bool> g_reduce{false};

QColor glow_color(const Glow& g) { return QColor(g.r, g.g, g.b, g.a); }

void show_on(QGraphicsDropShadowEffect* e, const Glow& g) {
    if (!e) return;
    e->setColor(glow_color(g));
    e->setBlurRadius(g.blur);
    e->setOffset(g.offset_x, g.offset_y);
}

}  // namespace

void set_reduce_motion(bool enabled) { g_reduce.store(enabled); }
bool reduce_motion_enabled() { return g_reduce.load(); }

QEasingCurve easing(const QString& name) {
    if (name == QLatin1String(EASE_DECELERATE)) return QEasingCurve(QEasingCurve::OutCubic);
    if (name == QLatin1String(EASE_ACCELERATE)) return QEasingCurve(QEasingCurve::InCubic);
    if (name == QLatin1String(EASE_BOUNCE)) {
        QEasingCurve c(QEasingCurve::OutBack);
        c.setOvershoot(1.2);
        return c;
    }
    if (name == QLatin1String(EASE_SINE_IN_OUT)) return QEasingCurve(QEasingCurve::InOutSine);
    return QEasingCurve(QEasingCurve::InOutCubic);
}

QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& end, int duration_ms,
                            const QString& ease, std::optional<QVariant> start_value,
                            std::function<void()> on_finished) {
    if (!target) return nullptr;
    auto* anim = new QPropertyAnimation(target, property, target);
    const bool reduce = reduce_motion_enabled();
    anim->setDuration(reduce ? 1 : duration_ms);
    anim->setEasingCurve(easing(reduce ? QString::fromLatin1(EASE_STANDARD) : ease));
    if (start_value) anim->setStartValue(*start_value);
    anim->setEndValue(end);
    if (on_finished) QObject::connect(anim, &QAbstractAnimation::finished, target, std::move(on_finished));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

QGraphicsDropShadowEffect* glow_effect(const Glow& glow) {
    auto* e = new QGraphicsDropShadowEffect;
    show_on(e, glow);
    return e;
}

QPropertyAnimation* fade_in(QWidget* widget, int duration_ms, const QString& ease, std::function<void()> on_finished) {
    if (!widget) return nullptr;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    widget->show();
    return animate(effect, "opacity", 1.0, duration_ms, ease, 0.0, std::move(on_finished));
}

QPropertyAnimation* fade_out(QWidget* widget, int duration_ms, const QString& ease, bool hide_on_finished,
                             std::function<void()> on_finished) {
    if (!widget) return nullptr;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1.0);
    widget->setGraphicsEffect(effect);
    QPointer<QWidget> guard(widget);
    return animate(effect, "opacity", 0.0, duration_ms, ease, 1.0, [guard, hide_on_finished, on_finished] {
        if (hide_on_finished && guard) guard->hide();
        if (on_finished) on_finished();
    });
}

// ------------------------------------------------------------- GlowPulse

GlowPulse::GlowPulse(QWidget* widget, const Glow& base, const Glow& peak, int period_ms, int breaths)
    : QObject(widget),
      widget_(widget),
      base_(base),
      peak_(peak),
      period_(period_ms > 0 ? period_ms : 1),
      breaths_(std::max(1, breaths)) {
    if (widget) {
        widget->setGraphicsEffect(glow_effect(base));
        timer_ = new QTimer(widget);
        timer_->setInterval(kTickMs);
        connect(timer_, &QTimer::timeout, this, &GlowPulse::step);
    }
}

QGraphicsDropShadowEffect* GlowPulse::effect() const {
    return widget_ ? qobject_cast<QGraphicsDropShadowEffect*>(widget_->graphicsEffect()) : nullptr;
}

void GlowPulse::show_glow(const Glow& g) { show_on(effect(), g); }

void GlowPulse::start() {
    t_ = 0;
    played_ = 0;
    if (widget_ && !effect()) widget_->setGraphicsEffect(glow_effect(base_));
    if (reduce_motion_enabled()) {
        show_glow(base_);
        return;
    }
    if (timer_) timer_->start();
}

void GlowPulse::stop() {
    if (timer_) timer_->stop();
    t_ = 0;
    show_glow(base_);
    emit rested();
}

double GlowPulse::mix_at(int t_ms, int period_ms) {
    const double phase = static_cast<double>(t_ms) / period_ms;
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);
}

Glow GlowPulse::blend(const Glow& base, const Glow& peak, double mix) {
    auto ch = [mix](int b, int p) { return static_cast<int>(b + (p - b) * mix); };
    Glow g = base;
    g.r = ch(base.r, peak.r);
    g.g = ch(base.g, peak.g);
    g.b = ch(base.b, peak.b);
    g.a = ch(base.a, peak.a);
    g.blur = base.blur + (peak.blur - base.blur) * mix;
    return g;
}

void GlowPulse::step() {
    played_ += kTickMs;
    if (played_ >= static_cast<long long>(breaths_) * period_) {
        stop();
        return;
    }
    t_ = (t_ + kTickMs) % period_;
    show_glow(blend(base_, peak_, mix_at(t_, period_)));
}

// --------------------------------------------------------- ConfettiBurst

ConfettiBurst* ConfettiBurst::fire(QWidget* parent, std::optional<QPoint> origin, int count) {
    if (reduce_motion_enabled() || !parent) return nullptr;
    const QPoint at = origin.value_or(QPoint(parent->width() / 2, parent->height() / 3));
    return new ConfettiBurst(parent, at, count);
}

ConfettiBurst::ConfettiBurst(QWidget* parent, QPoint origin, int count) : QWidget(parent), origin_(origin) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(0, 0, parent->width(), parent->height());
    static const QColor colours[] = {QColor(24, 200, 200), QColor(108, 235, 235), QColor(242, 194, 48),
                                     QColor(255, 208, 70), QColor(245, 247, 250)};
    auto* rng = QRandomGenerator::global();
    auto uniform = [rng](double lo, double hi) { return lo + (hi - lo) * rng->generateDouble(); };
    particles_.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const double angle = uniform(-2.6, -0.5);
        const double speed = uniform(5.5, 11.5);
        Particle p;
        p.x = origin.x();
        p.y = origin.y();
        p.vx = std::cos(angle) * speed;
        p.vy = std::sin(angle) * speed;
        p.color = colours[rng->bounded(5)];
        p.size = uniform(4, 8);
        p.spin = uniform(-12, 12);
        p.rot = uniform(0, 360);
        particles_.push_back(p);
    }
    show();
    raise();
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, &ConfettiBurst::step);
    timer_.start();
}

void ConfettiBurst::step() {
    if (elapsed_ >= kLifetimeMs) return;
    elapsed_ += kFrameMs;
    for (Particle& p : particles_) {
        p.vy += kGravity;
        p.vx *= kDrag;
        p.vy *= kDrag;
        p.x += p.vx;
        p.y += p.vy;
        p.rot += p.spin;
    }
    update();
    if (elapsed_ >= kLifetimeMs) {
        timer_.stop();
        deleteLater();
    }
}

void ConfettiBurst::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double alpha = std::max(0.0, 1.0 - static_cast<double>(elapsed_) / kLifetimeMs);
    for (const Particle& p : particles_) {
        QColor c = p.color;
        c.setAlphaF(static_cast<float>(alpha));
        painter.save();
        painter.translate(p.x, p.y);
        painter.rotate(p.rot);
        const int w = static_cast<int>(p.size);
        const int h = static_cast<int>(p.size / 2);
        painter.fillRect(QRect(-static_cast<int>(p.size / 2), -static_cast<int>(p.size / 4), w, h), c);
        painter.restore();
    }
}

// --------------------------------------------------------- AnimatedValue

AnimatedValue::AnimatedValue(QWidget* parent) : QWidget(parent) { hide(); }

void AnimatedValue::set_value(float v) {
    value_ = v;
    emit value_changed(v);
}

// ------------------------------------------------------------- HoverGlow

HoverGlow::HoverGlow(QWidget* widget, const Glow& peak, int duration_ms)
    : QObject(widget), widget_(widget), peak_(peak), duration_(duration_ms) {}

void HoverGlow::install() {
    if (!widget_) return;
    auto* e = new QGraphicsDropShadowEffect;
    e->setColor(QColor(peak_.r, peak_.g, peak_.b, 0));
    e->setBlurRadius(peak_.blur * 0.6);
    e->setOffset(peak_.offset_x, peak_.offset_y);
    e->setEnabled(false);
    widget_->setGraphicsEffect(e);
    effect_ = e;
    widget_->installEventFilter(this);
}

QGraphicsDropShadowEffect* HoverGlow::effect() const { return effect_; }
QVariantAnimation* HoverGlow::current_ramp() const { return ramp_; }

void HoverGlow::set_level(double v) {
    if (!effect_) return;
    QColor c = effect_->color();
    c.setAlpha(static_cast<int>(peak_.a * v));
    effect_->setColor(c);
    effect_->setBlurRadius(peak_.blur * (0.5 + 0.5 * v));
}

void HoverGlow::ramp(double target) {
    if (!effect_ || !widget_) return;
    if (reduce_motion_enabled()) {
        set_level(target);
        effect_->setEnabled(target > 0);
        return;
    }
    if (ramp_) {
        ramp_->stop();  // deletes itself
        ramp_ = nullptr;
    }
    const double peak_alpha = std::max(1, peak_.a);
    const double from = effect_->color().alpha() / peak_alpha;
    auto* anim = new QVariantAnimation(widget_);
    // The number rides on a carrier that belongs to the ramp.
    auto* carrier = new AnimatedValue(widget_);
    connect(anim, &QObject::destroyed, carrier, &QObject::deleteLater);
    connect(anim, &QVariantAnimation::valueChanged, carrier,
            [carrier](const QVariant& v) { carrier->set_value(v.toFloat()); });
    connect(carrier, &AnimatedValue::value_changed, this, [this](float v) { set_level(v); });
    anim->setStartValue(from);
    anim->setEndValue(target);
    anim->setDuration(duration_);
    anim->setEasingCurve(easing(QString::fromLatin1(EASE_STANDARD)));
    effect_->setEnabled(true);
    if (target <= 0) {
        QPointer<QVariantAnimation> self(anim);
        connect(anim, &QAbstractAnimation::finished, this, [this, self] {
            if (effect_ && ramp_ == self) effect_->setEnabled(false);
        });
    }
    ramp_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

bool HoverGlow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        try {
            if (event->type() == QEvent::Enter) ramp(1.0);
            else if (event->type() == QEvent::Leave) ramp(0.0);
        } catch (...) {
            log_caught("motion: HoverGlow::eventFilter");
        }
    }
    return false;
}

// -------------------------------------------------------- LoadingShimmer

LoadingShimmer::LoadingShimmer(int width, int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &LoadingShimmer::step);
}

void LoadingShimmer::stop() {
    stopped_ = true;
    timer_.stop();
}

void LoadingShimmer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!stopped_) timer_.start();
}

void LoadingShimmer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void LoadingShimmer::step() {
    phase_ = std::fmod(phase_ + kPhaseStep, 1.0);
    update();
}

std::vector<std::pair<double, QColor>> LoadingShimmer::stops(double p) {
    const QColor teal40(24, 200, 200, 40), soft(108, 235, 235, 220), clear(24, 200, 200, 0);
    return {{std::max(0.0, p - 0.2), teal40}, {p, soft}, {std::min(1.0, p + 0.2), teal40}, {0.0, clear}, {1.0, clear}};
}

void LoadingShimmer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF r = rect();
    const double radius = r.height() / 2.0;
    painter.setBrush(QColor(24, 200, 200, 35));
    painter.drawRoundedRect(r, radius, radius);
    QLinearGradient g(r.left(), 0, r.right(), 0);
    for (const auto& [at, colour] : stops(phase_)) g.setColorAt(at, colour);
    painter.setBrush(g);
    painter.drawRoundedRect(r, radius, radius);
}

// ------------------------------------------------------------- CaretRest

CaretRest::CaretRest(QObject* parent, int rest_after_ms) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(std::max(0, rest_after_ms));
    connect(&timer_, &QTimer::timeout, this, &CaretRest::rest);
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    flash_ms_ = QApplication::cursorFlashTime();
    timer_.start();
}

CaretRest::~CaretRest() {
    if (resting_) QApplication::setCursorFlashTime(flash_ms_);
}

void CaretRest::rest() {
    timer_.stop();
    if (resting_) return;
    flash_ms_ = QApplication::cursorFlashTime();
    if (flash_ms_ <= 0) return;  // the caret does not blink at all
    resting_ = true;
    // Every caret of a text control follows the change of the flash time.
    QApplication::setCursorFlashTime(0);
}

void CaretRest::wake() {
    if (resting_) {
        resting_ = false;
        QApplication::setCursorFlashTime(flash_ms_);
    }
    timer_.start();
}

bool CaretRest::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
        case QEvent::InputMethod:
            wake();
            break;
        default:
            break;
    }
    return false;
}

// ------------------------------------------------------ press and cursor

namespace {

class PressFeedback : public QObject {
public:
    explicit PressFeedback(QAbstractButton* b) : QObject(b), button_(b) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_) return false;
        try {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* e = new QGraphicsOpacityEffect(button_);
                e->setOpacity(0.85);
                button_->setGraphicsEffect(e);
            } else if (event->type() == QEvent::MouseButtonRelease) {
                if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(button_->graphicsEffect()))
                    animate(e, "opacity", 1.0, MOTION_FAST, QString::fromLatin1(EASE_DECELERATE));
            }
        } catch (...) {
            log_caught("motion: LoadingShimmer::paintEvent");
        }
        return false;
    }

private:
    QPointer<QAbstractButton> button_;
};

}  // namespace

void install_press_feedback(QAbstractButton* button) {
    if (button) button->installEventFilter(new PressFeedback(button));
}

void install_cursor_pointer(const std::vector<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        if (w) w->setCursor(Qt::PointingHandCursor);
}

}  // namespace orvane::gui::theme::motion
