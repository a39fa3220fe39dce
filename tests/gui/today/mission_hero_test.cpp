// The mission hero card: completion detection, the chips, the mission
// block, the ring preview and the live tick; and the completion moment on
// a clock the test moves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

#include "gui/theme/motion.h"
#include "gui/day/today/focus_ring.h"
#include "gui/day/today/mission_hero.h"
#include "gui/today/manual_delays.h"

namespace orvane::gui::today {
namespace {

namespace motion = theme::motion;

void drain_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class HeroCard : public ::testing::Test {
protected:
    void TearDown() override { motion::set_reduce_motion(false); }
};

TEST_F(HeroCard, TheFirstCountOnlyLearnsTheStateLaterOnesEmitOnTheTurn) {
    MissionHeroCard card;
    QSignalSpy spy(&card, &MissionHeroCard::tasks_all_done);
    card.set_tasks_done(3, 3);  // a day finished before the start
    EXPECT_EQ(spy.count(), 0);
    card.set_tasks_done(2, 3);
    card.set_tasks_done(3, 3);
    EXPECT_EQ(spy.count(), 1);
    card.set_tasks_done(3, 3);
    EXPECT_EQ(spy.count(), 1);
    card.set_tasks_done(0, 0);
    EXPECT_EQ(card.all_done(), MissionHeroCard::AllDone::No);
    card.set_tasks_done(0, 0);
    EXPECT_EQ(spy.count(), 1);
    card.set_tasks_done(5, 4);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(HeroCard, TheCardsOwnBurstHas32ParticlesAndNoneUnderReducedMotion) {
    MissionHeroCard card;
    card.resize(600, 300);
    card.set_tasks_done(0, 1);
    card.set_tasks_done(1, 1);
    auto bursts = card.findChildren<motion::ConfettiBurst*>();
    ASSERT_EQ(bursts.size(), 1);
    EXPECT_EQ(bursts[0]->particles().size(), 32u);
    EXPECT_EQ(bursts[0]->origin(), QPoint(300, 100));
    delete bursts[0];
    motion::set_reduce_motion(true);
    card.set_tasks_done(0, 1);
    card.set_tasks_done(1, 1);
    EXPECT_TRUE(card.findChildren<motion::ConfettiBurst*>().isEmpty());
}

TEST_F(HeroCard, LearnedChipNamesOneTwoOrThreeEntries) {
    MissionHeroCard card;
    const json chrome = {{"pattern", "chrome.exe"}};
    const json site = {{"pattern", "news.example.com"}};
    const json discord = {{"pattern", "discord"}};
    int clicks = 0;
    card.set_learned_today(json::array({chrome}), [&] { ++clicks; });
    EXPECT_FALSE(card.learned_chip()->isHidden());
    EXPECT_EQ(card.learned_chip()->text(), QStringLiteral("\u2713 Learned: don't nudge Google Chrome today"));
    card.learned_chip()->click();
    EXPECT_EQ(clicks, 1);
    card.set_learned_today(json::array({chrome, site}));
    EXPECT_EQ(card.learned_chip()->text(),
              QStringLiteral("\u2713 Learned: don't nudge Google Chrome and news.example.com today"));
    card.learned_chip()->click();  // no callback now
    EXPECT_EQ(clicks, 1);
    card.set_learned_today(json::array({chrome, site, discord, json{{"pattern", "  "}}, json("not an entry")}));
    EXPECT_EQ(card.learned_chip()->text(),
              QStringLiteral("\u2713 Learned: don't nudge Google Chrome, news.example.com +1 more today"));
    EXPECT_EQ(card.learned_chip()->toolTip(), QString::fromLatin1(LEARNED_TIP));
    card.set_learned_today(json::array({json{{"pattern", ""}}}));
    EXPECT_TRUE(card.learned_chip()->isHidden());
}

TEST_F(HeroCard, BreaksChipCountsWholeBreaksAndHidesForNoneOrNonsense) {
    MissionHeroCard card;
    const std::pair<json, const char*> cases[] = {{1, "1 break today"}, {2, "2 breaks today"}, {0, ""},
                                                  {-2, ""},           {json("3"), ""},     {2.7, "2 breaks today"},
                                                  {json(nullptr), ""}};
    for (const auto& [count, text] : cases) {
        card.set_breaks_today(count);
        EXPECT_EQ(card.breaks_chip()->text(), QString::fromLatin1(text)) << count.dump();
        EXPECT_EQ(card.breaks_chip()->isHidden(), QString::fromLatin1(text).isEmpty()) << count.dump();
    }
}

TEST_F(HeroCard, SetMissionCollapsesBlanksAndAnEmptyGoalHidesTheBlock) {
    MissionHeroCard card;
    card.set_mission(QStringLiteral("  Ship   the\t report  "), QStringLiteral(""));
    EXPECT_FALSE(card.mission_block()->isHidden());
    EXPECT_EQ(card.mission_text()->text(), QStringLiteral("Ship the report"));
    EXPECT_TRUE(card.mission_why()->isHidden());
    card.set_mission(QStringLiteral("Ship"), QStringLiteral("  so   the team can  plan "));
    EXPECT_EQ(card.mission_why()->text(), QStringLiteral("Why: so the team can plan"));
    EXPECT_FALSE(card.mission_why()->isHidden());
    card.set_mission(QString(), QStringLiteral("a why alone"));
    EXPECT_TRUE(card.mission_block()->isHidden());
    // Markup in a goal stays text.
    EXPECT_EQ(card.mission_text()->textFormat(), Qt::PlainText);
    EXPECT_EQ(card.learned_chip()->text(), QString());
    card.set_why(QStringLiteral("  why  "));
    EXPECT_EQ(card.why_pill()->text(), QStringLiteral("why"));
    card.set_why(QStringLiteral("   "));
    EXPECT_TRUE(card.why_pill()->isHidden());
    card.set_complete(true);
    EXPECT_EQ(card.kicker_label()->text(), QString::fromUtf8(MISSION_COMPLETE_KICKER));
    EXPECT_EQ(card.kicker_color(), QStringLiteral("#3DDC97"));
}

TEST_F(HeroCard, APreviewHoldsOffRealNumbersAndItsEndBringsTheLiveOnesBack) {
    MissionHeroCard card;
    int calls = 0;
    card.set_live_source([&]() -> std::optional<std::pair<double, double>> {
        ++calls;
        return std::make_pair(40.0, 5.0);
    });
    card.preview_ring(72, 18);
    card.set_ring_minutes(1, 1);
    EXPECT_EQ(card.focus_ring()->minutes(), std::make_pair(72.0, 18.0));
    card.live_tick();
    EXPECT_EQ(calls, 0);
    card.end_ring_preview();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(card.focus_ring()->minutes(), std::make_pair(40.0, 5.0));
    card.set_ring_minutes(3, 4);
    EXPECT_EQ(card.focus_ring()->minutes(), std::make_pair(3.0, 4.0));
    // A source that throws leaves the ring as it was.
    card.set_live_source([]() -> std::optional<std::pair<double, double>> { throw std::runtime_error("x"); });
    card.live_tick();
    EXPECT_EQ(card.focus_ring()->minutes(), std::make_pair(3.0, 4.0));
}

TEST_F(HeroCard, TheLiveTickAndTheGlowRunOnlyWhileShown) {
    const auto shared = std::make_shared<test::ManualDelays>();
    test::ManualDelays& delays = *shared;
    MissionHeroCard card(nullptr, shared);
    int calls = 0;
    card.set_live_source([&]() -> std::optional<std::pair<double, double>> {
        ++calls;
        return std::nullopt;
    });
    EXPECT_FALSE(card.live_timer()->isActive());
    EXPECT_EQ(card.live_timer()->interval(), 60000);
    card.show();
    EXPECT_TRUE(card.live_timer()->isActive());
    // Coming into view the card rests on its steady glow at once.
    ASSERT_NE(card.glow_pulse(), nullptr);
    EXPECT_FALSE(card.glow_pulse()->running());
    EXPECT_NE(card.graphicsEffect(), nullptr);
    QCoreApplication::processEvents();  // the tick on show
    EXPECT_EQ(calls, 1);
    // It breathes after a completion flash, and only while shown.
    card.flash_completion();
    delays.advance_to(800);
    EXPECT_TRUE(card.glow_pulse()->running());
    card.hide();
    EXPECT_FALSE(card.live_timer()->isActive());
    EXPECT_FALSE(card.glow_pulse()->running());
    card.show();
    EXPECT_TRUE(card.live_timer()->isActive());
    EXPECT_FALSE(card.glow_pulse()->running());
}

TEST_F(HeroCard, ActionsSitAtTheRightEndAndClearingKeepsThem) {
    MissionHeroCard card;
    auto a = std::make_unique<QPushButton>(QStringLiteral("a"));
    auto b = std::make_unique<QPushButton>(QStringLiteral("b"));
    card.add_action(a.get());
    card.add_action(b.get());
    EXPECT_EQ(card.actions_row()->count(), 3);
    EXPECT_EQ(card.actions_row()->itemAt(2)->widget(), b.get());
    card.clear_actions();
    EXPECT_EQ(card.actions_row()->count(), 1);
    EXPECT_EQ(a->parent(), nullptr);
}

// ------------------------------------------------- the completion moment

class Completion : public HeroCard {
protected:
    std::shared_ptr<test::ManualDelays> shared = std::make_shared<test::ManualDelays>();
    test::ManualDelays& delays = *shared;
};

TEST_F(Completion, FlashBurstCheckAndCallbackAtTheirTimesAndTheCheckIsGoneBy1900) {
    QWidget window;
    window.resize(900, 600);
    auto* hero = new MissionHeroCard(&window, shared);
    window.show();
    int finished = 0;
    celebrate_mission_complete(shared, &window, hero, [&] { ++finished; });
    const auto window_bursts = [&] { return window.findChildren<motion::ConfettiBurst*>(Qt::FindDirectChildrenOnly); };
    const auto checks = [&] { return window.findChildren<CompletionCheck*>(Qt::FindDirectChildrenOnly); };

    EXPECT_TRUE(hero->flashing());  // 0 ms
    EXPECT_TRUE(window_bursts().isEmpty());
    delays.advance_to(99);
    EXPECT_TRUE(window_bursts().isEmpty());
    delays.advance_to(100);
    ASSERT_EQ(window_bursts().size(), 1);
    EXPECT_EQ(window_bursts()[0]->particles().size(), 55u);
    EXPECT_EQ(window_bursts()[0]->origin(), QPoint(450, 200));
    EXPECT_TRUE(checks().isEmpty());
    delays.advance_to(200);
    ASSERT_EQ(checks().size(), 1);
    EXPECT_EQ(checks()[0]->geometry(), window.rect());
    EXPECT_TRUE(checks()[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(finished, 0);
    delays.advance_to(300);
    EXPECT_EQ(finished, 1);
    delays.advance_to(800);
    EXPECT_FALSE(hero->flashing());  // back to teal after 800 ms
    ASSERT_NE(hero->glow_pulse(), nullptr);
    delays.advance_to(1499);
    drain_deletes();
    EXPECT_EQ(checks().size(), 1);  // scale-in 700 ms, hold 600 ms, then the fade
    delays.advance_to(1900);
    drain_deletes();
    EXPECT_TRUE(checks().isEmpty());
    EXPECT_EQ(finished, 1);
}

TEST_F(Completion, ReducedMotionHasNoConfettiButTheCheckStillScalesIn) {
    motion::set_reduce_motion(true);
    QWidget window;
    window.resize(400, 300);
    window.show();
    celebrate_mission_complete(shared, &window);
    delays.advance_to(200);
    EXPECT_TRUE(window.findChildren<motion::ConfettiBurst*>().isEmpty());
    auto checks = window.findChildren<CompletionCheck*>();
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0]->full_diameter(), 120.0);  // 32% of 300 is 96, held at 120
    auto* grow = checks[0]->findChild<QPropertyAnimation*>();
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->duration(), 700);
}

TEST_F(Completion, ACardDestroyedMidFlashStillCallsOnFinished) {
    auto* card = new MissionHeroCard(nullptr, shared);
    int finished = 0;
    card->flash_completion([&] { ++finished; });
    delays.advance_to(400);
    delete card;
    delays.advance_to(800);
    EXPECT_EQ(finished, 1);
}

TEST_F(Completion, ACardNeverShownStartsItsGlowAfterTheFlash) {
    MissionHeroCard card(nullptr, shared);
    card.flash_completion();
    EXPECT_EQ(card.glow_pulse(), nullptr);
    delays.advance_to(800);
    ASSERT_NE(card.glow_pulse(), nullptr);
    EXPECT_FALSE(card.glow_pulse()->running());
    card.show();  // steady: nothing happened while it was on screen
    EXPECT_FALSE(card.glow_pulse()->running());
}

TEST_F(Completion, AWindowGoneBeforeTheBurstIsSkipped) {
    auto* window = new QWidget;
    window->resize(300, 200);
    int finished = 0;
    celebrate_mission_complete(shared, window, nullptr, [&] { ++finished; });
    delete window;
    delays.advance_to(2000);
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace orvane::gui::today
