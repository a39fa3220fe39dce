// Interruptible transitions: one animation per widget, fades sharing one
// opacity effect.
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>
#include <QWidget>

#include "gui/theme/transitions.h"

namespace orvane::gui::theme::transitions {
namespace {

QGraphicsOpacityEffect* opacity(QWidget& w) { return qobject_cast<QGraphicsOpacityEffect*>(w.graphicsEffect()); }

TEST(TransitionsTest, AFadeInMidFadeOutStopsItAndSharesTheEffect) {
    QWidget w;
    w.show();
    QPropertyAnimation* out = fade_out(&w, 200);
    ASSERT_NE(opacity(w), nullptr);
    EXPECT_DOUBLE_EQ(out->startValue().toDouble(), 1.0);  // no effect before: from opaque
    QGraphicsOpacityEffect* effect = opacity(w);
    QTest::qWait(100);
    QPropertyAnimation* in = fade_in(&w, 200);
    EXPECT_EQ(out->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(opacity(w), effect);
    EXPECT_EQ(in->targetObject(), effect);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);  // from its own start
    EXPECT_EQ(running(&w), in);
    // Faded in fully: no effect left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.graphicsEffect() == nullptr; }, 5000));
}

TEST(TransitionsTest, AFadeInShortOfOpaqueKeepsItsEffect) {
    QWidget w;
    w.show();
    QPropertyAnimation* in = fade_in(&w, 60, 0.0, 0.8);
    QPointer<QPropertyAnimation> watched(in);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watched || watched->state() == QAbstractAnimation::Stopped; }, 5000));
    ASSERT_NE(opacity(w), nullptr);
    EXPECT_NEAR(opacity(w)->opacity(), 0.8, 1e-9);
}

TEST(TransitionsTest, AWindowFadesOutFromItsOwnOpacityAndCallsOnDone) {
    QWidget window;
    window.setWindowOpacity(0.6);
    int done = 0;
    QPropertyAnimation* out = fade_out(&window, 40, [&] { ++done; });
    EXPECT_NEAR(out->startValue().toDouble(), 0.6, 0.01);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 5000));
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(opacity(window)->opacity(), 0.0);
    EXPECT_FALSE(window.isHidden() && window.isVisible());  // nothing hidden by the fade itself
}

TEST(TransitionsTest, APulseRunsUntilStoppedOrFadedAndEndsOpaque) {
    QWidget w;
    w.show();
    QPropertyAnimation* pulse = pulse_opacity(&w);
    EXPECT_EQ(pulse->loopCount(), -1);
    QTest::qWait(250);
    EXPECT_LT(opacity(w)->opacity(), 1.0);
    stop_pulse(&w);
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(opacity(w)->opacity(), 1.0);

    QPropertyAnimation* again = pulse_opacity(&w);
    fade_out(&w, 100);
    EXPECT_EQ(again->state(), QAbstractAnimation::Stopped);
}

TEST(TransitionsTest, TweenValueCallsTheSetterUpToTheEnd) {
    double v = 2.0;
    auto* anim = tween_value([&] { return v; }, [&](double x) { v = x; }, 10.0, 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v == 10.0; }, 5000));
    EXPECT_DOUBLE_EQ(v, 10.0);
    delete anim;
}

}  // namespace
}  // namespace orvane::gui::theme::transitions
