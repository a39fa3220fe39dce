// The focus ring: its words, shares and arcs, when it animates, and what
// makes it emit clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "gui/theme/motion.h"
#include "gui/day/today/focus_ring.h"

namespace orvane::gui::today {
namespace {

namespace motion = theme::motion;

TEST(FocusRingWords, FormatMinutesRoundsDownAndReadsAsAPersonSaysIt) {
    const std::pair<double, const char*> cases[] = {{59.9, "59m"}, {60, "1h"},     {72, "1h 12m"}, {-3, "0m"},
                                                    {0, "0m"},     {18, "18m"},    {120, "2h"},    {1e300, "153722867280912930h 7m"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(format_minutes(in), QString::fromLatin1(out)) << in;
    EXPECT_EQ(format_minutes(std::nan("")), QStringLiteral("0m"));
    EXPECT_EQ(format_minutes(json("12")), QStringLiteral("0m"));
    EXPECT_EQ(format_minutes(json(nullptr)), QStringLiteral("0m"));
    EXPECT_EQ(format_minutes(json(72.5)), QStringLiteral("1h 12m"));
}

TEST(FocusRingShares, TargetSharesAndArcsForTheEdgeCases) {
    struct Case {
        double f, d;
        Shares shares;
        std::vector<Arc> arcs;
    };
    const double gap = GAP_DEG;
    const double min_sweep = MIN_SHARE * 360.0;  // 10 degrees
    const Case cases[] = {
        {0, 0, {0, 0}, {}},
        {12, 0, {1, 0}, {{QString::fromLatin1(FOCUSED), 0, 360}}},
        {0, 5, {0, 1}, {{QString::fromLatin1(DISTRACTED), 0, 360}}},
        {600, 1, {1 - MIN_SHARE, MIN_SHARE},
         {{QString::fromLatin1(FOCUSED), gap / 2, 360 - min_sweep - gap},
          {QString::fromLatin1(DISTRACTED), 360 - min_sweep + gap / 2, min_sweep - gap}}},
        {1, 600, {MIN_SHARE, 1 - MIN_SHARE},
         {{QString::fromLatin1(FOCUSED), gap / 2, min_sweep - gap},
          {QString::fromLatin1(DISTRACTED), min_sweep + gap / 2, 360 - min_sweep - gap}}},
    };
    for (const Case& c : cases) {
        const Shares s = target_shares(c.f, c.d);
        EXPECT_NEAR(s.first, c.shares.first, 1e-9) << c.f << "," << c.d;
        EXPECT_NEAR(s.second, c.shares.second, 1e-9) << c.f << "," << c.d;
        const auto arcs = donut_arcs(s.first, s.second);
        ASSERT_EQ(arcs.size(), c.arcs.size()) << c.f << "," << c.d;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            EXPECT_EQ(arcs[i].kind, c.arcs[i].kind);
            EXPECT_NEAR(arcs[i].start, c.arcs[i].start, 1e-6);
            EXPECT_NEAR(arcs[i].span, c.arcs[i].span, 1e-6);
        }
    }
    // Negative minutes count as none; the gap narrows with a thin neighbour.
    EXPECT_EQ(target_shares(-5, 3), Shares(0, 1));
    // A 1.8 degree neighbour gets a 0.9 degree junction, not the full 5.
    const auto thin = donut_arcs(0.99, 0.005);
    ASSERT_EQ(thin.size(), 2u);
    EXPECT_NEAR(thin[0].span, 0.99 * 360 - 0.9, 1e-9);
    EXPECT_NEAR(thin[1].span, 0.9, 1e-9);
    // Mid-animation shares that do not add up to 1 are drawn as they are.
    EXPECT_EQ(donut_arcs(0.5, 0).size(), 1u);
    EXPECT_NEAR(donut_arcs(0.5, 0)[0].span, 180, 1e-9);
}

class FocusRingWidget : public ::testing::Test {
protected:
    void TearDown() override { motion::set_reduce_motion(false); }
};

TEST_F(FocusRingWidget, SummaryAndAccessibleNameFollowTheWords) {
    FocusRing ring;
    ring.set_split(72, 18);
    EXPECT_EQ(ring.summary(), QStringLiteral("Focused 1h 12m, distracted 18m."));
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("Focused 1h 12m, distracted 18m. Click to see where the minutes went."));
    EXPECT_EQ(ring.texts()[1], std::make_pair(QStringLiteral("Distracted"), QStringLiteral("18m")));
    EXPECT_TRUE(ring.toolTip().endsWith(QStringLiteral("\nClick to see where the minutes went.")));
    EXPECT_EQ(ring.size(), QSize(148, 148));
}

TEST_F(FocusRingWidget, AnimatesOnlyWhenTheSharesMoveAndJumpsWhenHiddenOrStill) {
    FocusRing ring;
    ring.show();
    // Just shown: what changed while it was away is caught up at once.
    ring.set_split(20, 20);
    EXPECT_EQ(ring.animation(), nullptr);
    EXPECT_EQ(ring.arcs(), ring.target_arcs());
    QTest::qWait(FocusRing::CATCH_UP_MS + 50);
    ring.set_split(30, 10);
    ASSERT_NE(ring.animation(), nullptr);
    EXPECT_EQ(ring.animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(ring.blend(), 0.0);
    QPropertyAnimation* first = ring.animation();
    // The same pair again: the running animation carries on, no new one.
    ring.set_split(30, 10);
    EXPECT_EQ(ring.animation(), first);
    ring.finish();
    EXPECT_EQ(ring.animation(), nullptr);
    EXPECT_EQ(ring.arcs(), ring.target_arcs());
    ring.set_split(60, 20);  // the words change, the shares do not
    EXPECT_EQ(ring.animation(), nullptr);
    EXPECT_EQ(ring.texts()[0].second, QStringLiteral("1h"));

    // Mid-animation, a new split starts from what is on screen.
    ring.set_split(10, 30);
    ring.set_blend(0.5);
    const Shares mid = ring.shown_shares();
    ring.set_split(0, 30);
    ring.set_blend(0.0);
    EXPECT_NEAR(ring.shown_shares().first, mid.first, 1e-9);
    ring.finish();

    motion::set_reduce_motion(true);
    ring.set_split(50, 50);
    EXPECT_EQ(ring.animation(), nullptr);
    EXPECT_EQ(ring.blend(), 1.0);
    EXPECT_EQ(ring.arcs(), ring.target_arcs());
    motion::set_reduce_motion(false);

    ring.hide();
    ring.set_split(5, 50);
    EXPECT_EQ(ring.animation(), nullptr);
    EXPECT_EQ(ring.arcs(), ring.target_arcs());
}

// A window behind another program's (or minimised) is shown but not seen:
// the figures move on every look at the app in front, so a sweep there
// repainted the ring and its card for nothing.  It draws the new split at
// once, and sweeps again once the window is back in front.
TEST_F(FocusRingWidget, ANewSplitIsDrawnAtOnceWhileTheWindowIsNotInFront) {
    QWidget top;
    auto* ring = new FocusRing(&top);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    QTest::qWait(FocusRing::CATCH_UP_MS + 50);
    ring->set_split(30, 10);
    ASSERT_NE(ring->animation(), nullptr);
    ring->finish();

    QApplication::setActiveWindow(nullptr);  // another program took the focus
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    ring->set_split(10, 30);
    EXPECT_EQ(ring->animation(), nullptr);
    EXPECT_EQ(ring->blend(), 1.0);
    EXPECT_EQ(ring->arcs(), ring->target_arcs());

    QApplication::setActiveWindow(&top);  // back in front
    ring->set_split(40, 10);
    ASSERT_NE(ring->animation(), nullptr);
    ring->finish();

    top.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return top.isMinimized(); }));
    ring->set_split(5, 50);
    EXPECT_EQ(ring->animation(), nullptr);
    EXPECT_EQ(ring->arcs(), ring->target_arcs());
}

TEST_F(FocusRingWidget, SpaceReturnAndAClickInsideEmitClickedAReleaseOutsideDoesNot) {
    FocusRing ring;
    ring.show();
    QSignalSpy spy(&ring, &FocusRing::clicked);
    QTest::keyClick(&ring, Qt::Key_Space);
    QTest::keyClick(&ring, Qt::Key_Return);
    QTest::keyClick(&ring, Qt::Key_Enter);
    EXPECT_EQ(spy.count(), 3);
    QTest::keyClick(&ring, Qt::Key_A);
    EXPECT_EQ(spy.count(), 3);
    QTest::mouseClick(&ring, Qt::LeftButton, {}, QPoint(70, 70));
    EXPECT_EQ(spy.count(), 4);
    QTest::mousePress(&ring, Qt::LeftButton, {}, QPoint(70, 70));
    QTest::mouseRelease(&ring, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(spy.count(), 4);
    QTest::mouseClick(&ring, Qt::RightButton, {}, QPoint(70, 70));
    EXPECT_EQ(spy.count(), 4);
}

}  // namespace
}  // namespace orvane::gui::today
