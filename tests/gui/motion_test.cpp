// Motion: reduced motion, curves, the breathing glow, confetti, fades, the
// hover glow, the shimmer and the resting caret.  Frame-driven effects are stepped by hand.
#include <QGraphicsDropShadowEffect>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include "gui/theme/motion.h"

using namespace orvane::gui::theme;
namespace motion = orvane::gui::theme::motion;

namespace {

struct ReduceMotion {
    explicit ReduceMotion(bool on) { motion::set_reduce_motion(on); }
    ~ReduceMotion() { motion::set_reduce_motion(false); }
};

void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(Motion, ReducedMotionShortensAndSkips) {
    ReduceMotion on(true);
    QWidget w;
    w.resize(600, 300);
    bool finished = false;
    QPointer<QPropertyAnimation> anim = motion::animate(&w, "windowOpacity", 0.5, 500, EASE_BOUNCE, 1.0, [&] { finished = true; });
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->duration(), 1);
    EXPECT_EQ(anim->easingCurve().type(), QEasingCurve::InOutCubic);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 1000);
    EXPECT_TRUE(anim.isNull());  // deleted when it stopped

    EXPECT_EQ(motion::ConfettiBurst::fire(&w), nullptr);
    EXPECT_TRUE(w.findChildren<motion::ConfettiBurst*>().isEmpty());

    QWidget glowing;
    motion::GlowPulse pulse(&glowing, GLOW_TEAL_FAINT, GLOW_TEAL_SOFT);
    pulse.start();
    EXPECT_FALSE(pulse.running());
    EXPECT_EQ(pulse.effect()->color().alpha(), 26);

    QWidget hovered;
    motion::HoverGlow hover(&hovered, GLOW_TEAL_SOFT);
    hover.install();
    hover.ramp(1.0);
    EXPECT_EQ(hover.current_ramp(), nullptr);
    EXPECT_EQ(hover.effect()->color().alpha(), 64);
    EXPECT_DOUBLE_EQ(hover.effect()->blurRadius(), 20);
    EXPECT_TRUE(hover.effect()->isEnabled());
    hover.ramp(0.0);
    EXPECT_FALSE(hover.effect()->isEnabled());
}

TEST(Motion, EasingByName) {
    EXPECT_EQ(motion::easing("nonsense").type(), QEasingCurve::InOutCubic);
    EXPECT_EQ(motion::easing("standard").type(), QEasingCurve::InOutCubic);
    EXPECT_EQ(motion::easing("decelerate").type(), QEasingCurve::OutCubic);
    EXPECT_EQ(motion::easing("accelerate").type(), QEasingCurve::InCubic);
    EXPECT_EQ(motion::easing("sine_in_out").type(), QEasingCurve::InOutSine);
    const QEasingCurve bounce = motion::easing("bounce");
    EXPECT_EQ(bounce.type(), QEasingCurve::OutBack);
    EXPECT_DOUBLE_EQ(bounce.overshoot(), 1.2);
}

TEST(Motion, BreathingGlowMixesOncePerPeriod) {
    EXPECT_DOUBLE_EQ(motion::GlowPulse::mix_at(0, 2200), 0.0);
    EXPECT_DOUBLE_EQ(motion::GlowPulse::mix_at(1100, 2200), 1.0);
    EXPECT_EQ(motion::GlowPulse::blend(GLOW_TEAL_FAINT, GLOW_TEAL_SOFT, 0.0).a, 26);
    EXPECT_EQ(motion::GlowPulse::blend(GLOW_TEAL_FAINT, GLOW_TEAL_SOFT, 1.0).a, 64);
    EXPECT_EQ(motion::GlowPulse::blend(GLOW_TEAL_FAINT, GLOW_TEAL_SOFT, 0.5).a, 45);
    EXPECT_DOUBLE_EQ(motion::GlowPulse::blend(GLOW_TEAL_FAINT, GLOW_TEAL_SOFT, 0.25).blur, 14.0);

    QWidget w;
    motion::GlowPulse pulse(&w, GLOW_TEAL_FAINT, GLOW_TEAL_SOFT);
    pulse.start();
    EXPECT_TRUE(pulse.running());
    int lowest = 255, highest = 0;
    for (int i = 0; i < 2200 / 33 + 1; ++i) {
        pulse.step();
        lowest = std::min(lowest, pulse.effect()->color().alpha());
        highest = std::max(highest, pulse.effect()->color().alpha());
    }
    EXPECT_EQ(lowest, 26);
    EXPECT_GE(highest, 63);
    pulse.stop();
    EXPECT_FALSE(pulse.running());
    EXPECT_EQ(pulse.effect()->color().alpha(), 26);
}

TEST(Motion, BreathingGlowRestsOnItsBaseAfterItsBreathsUntilStartedAgain) {
    QWidget w;
    motion::GlowPulse pulse(&w, GLOW_TEAL_FAINT, GLOW_TEAL_SOFT, 2200, 2);
    for (int round = 0; round < 2; ++round) {
        pulse.start();
        int steps = 0;
        while (pulse.running() && steps < 1000) {
            pulse.step();
            ++steps;
        }
        EXPECT_EQ(steps, 2 * 2200 / motion::GlowPulse::kTickMs + 1) << "round " << round;
        EXPECT_FALSE(pulse.running());
        EXPECT_EQ(pulse.effect()->color().alpha(), 26);
        EXPECT_DOUBLE_EQ(pulse.effect()->blurRadius(), GLOW_TEAL_FAINT.blur);
    }
}

TEST(Motion, TheCaretRestsAfterQuietAndAKeyOrClickWakesItWithTheFlashTimeItHad) {
    const int person = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(1000);
    {
        QLineEdit field;
        field.show();
        motion::CaretRest caret(nullptr, 60000);
        EXPECT_FALSE(caret.resting());
        caret.rest();
        EXPECT_TRUE(caret.resting());
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);
        QTest::keyClick(&field, Qt::Key_A);
        EXPECT_FALSE(caret.resting());
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        caret.rest();
        QTest::mouseClick(&field, Qt::LeftButton);
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        // A person whose caret never blinks keeps it so.
        QApplication::setCursorFlashTime(0);
        caret.rest();
        EXPECT_FALSE(caret.resting());
        QTest::keyClick(&field, Qt::Key_B);
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);
        QApplication::setCursorFlashTime(800);
        caret.rest();
    }
    // Gone while resting, it puts the flash time back.
    EXPECT_EQ(QApplication::cursorFlashTime(), 800);
    QApplication::setCursorFlashTime(person);
}

TEST(Motion, ConfettiStartsAtTheOriginAndEndsItself) {
    QWidget parent;
    parent.resize(600, 300);
    QPointer<motion::ConfettiBurst> burst = motion::ConfettiBurst::fire(&parent);
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->origin(), QPoint(300, 100));
    EXPECT_EQ(burst->geometry(), QRect(0, 0, 600, 300));
    EXPECT_EQ(burst->particles().size(), 50u);
    for (const auto& p : burst->particles()) {
        EXPECT_DOUBLE_EQ(p.x, 300);
        EXPECT_DOUBLE_EQ(p.y, 100);
        EXPECT_LT(p.vy, 0);  // every particle starts upward
    }
    EXPECT_TRUE(burst->testAttribute(Qt::WA_TransparentForMouseEvents));
    // 1.41 s of frames: 88 of them reach 1408 ms.
    for (int i = 0; i < 1410 / motion::ConfettiBurst::kFrameMs && burst; ++i) burst->step();
    flush_deletes();
    EXPECT_TRUE(burst.isNull());
}

TEST(Motion, FadeOutWithoutHidingKeepsTheWidgetAtZero) {
    QWidget w;
    w.show();
    bool done = false;
    QPointer<QPropertyAnimation> anim = motion::fade_out(&w, 220, EASE_ACCELERATE, false, [&] { done = true; });
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->duration(), 220);
    anim->setCurrentTime(220);
    EXPECT_TRUE(done);
    EXPECT_TRUE(w.isVisible());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);

    QWidget hidden;
    hidden.show();
    QPointer<QPropertyAnimation> out = motion::fade_out(&hidden);
    out->setCurrentTime(out->duration());
    EXPECT_FALSE(hidden.isVisible());
    QPointer<QPropertyAnimation> in = motion::fade_in(&hidden);
    EXPECT_TRUE(hidden.isVisible());
    EXPECT_DOUBLE_EQ(qobject_cast<QGraphicsOpacityEffect*>(hidden.graphicsEffect())->opacity(), 0.0);
    in->setCurrentTime(in->duration());
    EXPECT_DOUBLE_EQ(qobject_cast<QGraphicsOpacityEffect*>(hidden.graphicsEffect())->opacity(), 1.0);
}

TEST(Motion, HoverGlowReversedMidwayStartsWhereItIs) {
    QWidget w;
    motion::HoverGlow hover(&w, GLOW_TEAL_SOFT, 220);
    hover.ramp(1.0);  // before install: nothing
    EXPECT_EQ(hover.current_ramp(), nullptr);
    hover.install();
    EXPECT_FALSE(hover.effect()->isEnabled());
    EXPECT_EQ(hover.effect()->color().alpha(), 0);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&w, &enter);
    QPointer<QVariantAnimation> up = hover.current_ramp();
    ASSERT_TRUE(up);
    EXPECT_TRUE(hover.effect()->isEnabled());
    up->setCurrentTime(110);
    const int alpha = hover.effect()->color().alpha();
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 64);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    EXPECT_TRUE(up.isNull() || up->state() == QAbstractAnimation::Stopped);  // the first ramp was stopped
    QPointer<QVariantAnimation> down = hover.current_ramp();
    ASSERT_TRUE(down);
    EXPECT_DOUBLE_EQ(down->startValue().toDouble(), alpha / 64.0);
    EXPECT_DOUBLE_EQ(down->endValue().toDouble(), 0.0);
    down->setCurrentTime(220);
    EXPECT_EQ(hover.effect()->color().alpha(), 0);
    EXPECT_FALSE(hover.effect()->isEnabled());
}

TEST(Motion, ShimmerStopsAtATenth) {
    const auto stops = motion::LoadingShimmer::stops(0.1);
    QLinearGradient g(0, 0, 180, 0);
    for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
    const auto set = g.stops();
    ASSERT_EQ(set.size(), 4);
    EXPECT_DOUBLE_EQ(set[0].first, 0.0);
    EXPECT_EQ(set[0].second.alpha(), 0);  // transparent left end
    EXPECT_DOUBLE_EQ(set[1].first, 0.1);
    EXPECT_EQ(set[1].second, QColor(108, 235, 235, 220));
    EXPECT_DOUBLE_EQ(set[2].first, 0.30000000000000004);
    EXPECT_DOUBLE_EQ(set[3].first, 1.0);

    motion::LoadingShimmer shimmer;
    EXPECT_EQ(shimmer.size(), QSize(180, 12));
    EXPECT_FALSE(shimmer.running());  // moves only while on screen
    shimmer.show();
    EXPECT_TRUE(shimmer.running());
    shimmer.hide();
    EXPECT_FALSE(shimmer.running());
    shimmer.show();
    EXPECT_TRUE(shimmer.running());
    shimmer.set_phase(0.99);
    shimmer.step();
    EXPECT_NEAR(shimmer.phase(), 0.010625, 1e-9);
    shimmer.stop();
    EXPECT_FALSE(shimmer.running());
    shimmer.hide();
    shimmer.show();
    EXPECT_FALSE(shimmer.running());  // stopped for good

    // The carrier of a ramp's number.
    motion::AnimatedValue value;
    EXPECT_TRUE(value.isHidden());
    float seen = -1;
    QObject::connect(&value, &motion::AnimatedValue::value_changed, [&](float v) { seen = v; });
    value.setProperty("value", 0.25f);
    EXPECT_FLOAT_EQ(seen, 0.25f);
}
