// The goal shaping chat over a real goal store and the scripted engine:
// the seeded opening, coaching turns, the plan laid under the seed and
// written with its count, a plan without a title, no model, the busy
// look, Return, and the companion's Markdown read safely.
#include <QLineEdit>

#include "gui/day/goal_shape_chat/goal_shape_chat.h"
#include "gui/goals_view/older_pages_fixture.h"
#include "gui/theme/motion.h"
#include "monitor/privacy.h"

namespace orvane::gui {
namespace {

using namespace older_testing;
using goal_shape::GoalShapeChat;
using goal_shape::ShapeSeed;

struct ShapeChatTest : OlderPagesTest {
    std::unique_ptr<GoalShapeChat> chat;
    void open(ShapeSeed seed) {
        engine_->set_config(&config_);
        chat = std::make_unique<GoalShapeChat>(ui_, &goals_, engine_, seed);
    }
    bool replied(std::size_t turns) {
        return wait_until([&] { return !chat->busy() && chat->conversation().size() >= turns; });
    }
    const Goal* top() {
        static std::optional<Goal> g;
        const auto roots = goals_.children_of(std::nullopt);
        g = roots.empty() ? std::nullopt : std::optional<Goal>(roots.front());
        return g ? &*g : nullptr;
    }
};

json plan_of(const char* horizon, const char* target) {
    return json{{"title", "Ship v2"},
                {"horizon", horizon},
                {"target_date", target},
                {"children", json::array({{{"title", "Beta out"}, {"horizon", "month"}},
                                          {{"title", "Launch post"}, {"horizon", "month"}}})}};
}

TEST_F(ShapeChatTest, ASeededConversationBuildsThePlanUnderTheSeed) {
    engine_->answer("coach", std::string("What does done look like for v2?"));
    engine_->answer("plan", plan_of("quarter", "2026-09-30"));
    open({QStringLiteral("Ship v2"), "custom", QStringLiteral("Summer 2026"), ""});
    ASSERT_EQ(chat->conversation().size(), 1u);
    EXPECT_EQ(chat->conversation()[0]["content"], "My goal: Ship v2\nTimeframe: Summer 2026");
    EXPECT_EQ(chat->bubble_texts().value(0), QStringLiteral("me: My goal: Ship v2\nTimeframe: Summer 2026"));
    EXPECT_TRUE(chat->build_button()->isHidden());

    ASSERT_TRUE(replied(2));
    EXPECT_EQ(chat->conversation()[1]["role"], "assistant");
    EXPECT_FALSE(chat->build_button()->isHidden());
    // The coach got the conversation so far.
    EXPECT_EQ(engine_->calls().at(0).history.size(), 1u);

    chat->build_plan();
    ASSERT_TRUE(wait_until([&] { return !chat->create_button()->isHidden(); }));
    EXPECT_EQ(chat->create_button()->text(), QStringLiteral("\u2713  Create these 3 goals"));
    EXPECT_TRUE(chat->answer_field()->isHidden() || !chat->answer_field()->isVisibleTo(chat.get()));
    EXPECT_TRUE(chat->build_button()->isHidden());

    chat->create_button()->click();
    EXPECT_TRUE(chat->created());
    EXPECT_EQ(chat->result(), QDialog::Accepted);
    EXPECT_EQ(goals_.goals().size(), 3u);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->horizon, "custom");
    EXPECT_EQ(top()->custom_label, "Summer 2026");
    EXPECT_EQ(top()->target_date, "2026-09-30");
    EXPECT_EQ(goals_.children_of(top()->id).size(), 2u);
}

TEST_F(ShapeChatTest, TheAddDialogsTargetDateBeatsThePlans) {
    engine_->answer("coach", std::string("Got it."));
    engine_->answer("plan", plan_of("year", "2026-12-31"));
    open({QStringLiteral("Ship v2"), "quarter", QString(), "2026-07-21"});
    EXPECT_EQ(chat->conversation()[0]["content"], "My goal: Ship v2\nTimeframe: 3 months\nTarget date: July 21, 2026");
    ASSERT_TRUE(replied(2));
    chat->build_plan();
    ASSERT_TRUE(wait_until([&] { return !chat->create_button()->isHidden(); }));
    chat->create_goals();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->target_date, "2026-07-21");
    EXPECT_EQ(top()->horizon, "quarter");
}

TEST_F(ShapeChatTest, APlanWithoutATitleLeavesTheTalkGoingOn) {
    engine_->answer("coach", std::string("Tell me more."));
    engine_->answer("plan", json{{"title", "  "}, {"children", json::array({{{"title", "orphan"}}})}});
    open({QStringLiteral("Run more"), "", QString(), ""});
    ASSERT_TRUE(replied(2));
    chat->build_plan();
    ASSERT_TRUE(wait_until([&] { return !chat->busy() && chat->bubble_texts().size() == 3; }));
    EXPECT_EQ(chat->bubble_texts().last(), QStringLiteral("ai: ") + QString::fromLatin1(goal_shape::kNoPlan));
    EXPECT_EQ(chat->conversation().size(), 2u);  // the line is not part of the conversation
    EXPECT_TRUE(chat->create_button()->isHidden());
    EXPECT_TRUE(chat->answer_field()->isEnabled());
    EXPECT_FALSE(chat->answer_field()->isHidden());
    chat->create_goals();  // nothing to create
    EXPECT_TRUE(goals_.goals().empty());
}

TEST_F(ShapeChatTest, WithNoModelEveryTurnAnswersTheFixedLine) {
    open({QStringLiteral("Learn Spanish"), "year", QString(), ""});
    ASSERT_TRUE(replied(2));
    const std::string line = goal_shape::kUnreachable;
    EXPECT_EQ(chat->conversation()[1]["content"], line);
    chat->answer_field()->setText(QStringLiteral("  B2 by summer  "));
    QTest::keyClick(chat->answer_field(), Qt::Key_Return);
    ASSERT_TRUE(replied(4));
    EXPECT_EQ(chat->conversation()[2]["content"], "B2 by summer");
    EXPECT_EQ(chat->conversation()[3]["content"], line);
    // The line travels with later turns.
    EXPECT_EQ(engine_->calls().back().history.size(), 3u);

    fully_local();
    chat->answer_field()->setText(QStringLiteral("ok"));
    chat->send();
    ASSERT_TRUE(replied(6));
    EXPECT_EQ(chat->conversation()[5]["content"], std::string(privacy::FULLY_LOCAL_NOTICE));
}

TEST_F(ShapeChatTest, BusyShowsThinkingAndReturnNeverCloses) {
    engine_->hold();
    open({QStringLiteral("Write a book"), "", QString(), ""});
    chat->show();
    ASSERT_TRUE(wait_until([&] { return engine_->calls().size() == 1; }));
    EXPECT_TRUE(chat->busy());
    EXPECT_EQ(chat->status_label()->text(), QStringLiteral("Thinking\u2026"));
    // The shimmer joins a layout already on screen, which shows it on a later
    // pass of the event loop than the one that sent the question.
    ASSERT_TRUE(wait_until([&] { return chat->shimmer() && chat->shimmer()->running(); }));
    EXPECT_FALSE(chat->answer_field()->isEnabled());
    EXPECT_FALSE(chat->send_button()->isEnabled());
    engine_->release();
    ASSERT_TRUE(replied(2));
    EXPECT_TRUE(chat->status_label()->text().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(chat->shimmer(), nullptr);

    // Return on a blank field and on the dialog itself: still open.
    QTest::keyClick(chat->answer_field(), Qt::Key_Return);
    QTest::keyClick(chat.get(), Qt::Key_Enter);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_EQ(chat->conversation().size(), 2u);
}

TEST_F(ShapeChatTest, AnAnswerForAClosedDialogIsDropped) {
    engine_->answer("coach", std::string("Late reply"));
    engine_->hold();
    open({QStringLiteral("Learn to draw"), "", QString(), ""});
    ASSERT_TRUE(wait_until([&] { return engine_->calls().size() == 1; }));
    chat->reject();
    engine_->release();
    EXPECT_EQ(daily_mission::wait_for_live_workers(5000), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(chat->conversation().size(), 1u);
    EXPECT_EQ(chat->bubble_texts().size(), 1);
    // And for one that is gone: nothing arrives anywhere.
    engine_->hold();
    open({QStringLiteral("Learn to draw"), "", QString(), ""});
    ASSERT_TRUE(wait_until([&] { return engine_->calls().size() == 2; }));
    chat.reset();
    engine_->release();
    EXPECT_EQ(daily_mission::wait_for_live_workers(5000), 0);
    QCoreApplication::processEvents();
}

TEST(CompanionBubbles, MarkdownWithoutHtmlImagesOrSilentLinks) {
    const QString html = goal_shape::companion_html(
        QStringLiteral("**Plan** <img src=\"file:///etc/hostname\"> ![x](file:///etc/hostname) [docs](https://example.org) "
                       "[bad](http://example.org)"));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img")));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.org\"")));

    orvane::test::FakeUiPorts ui;
    auto engine = std::make_shared<test::ScriptedEngine>();
    engine->answer("coach", std::string("See [docs](https://example.org) or [bad](http://example.org)"));
    GoalShapeChat chat(ui, nullptr, engine, {QStringLiteral("x"), "", QString(), ""});
    ASSERT_TRUE(OlderPagesTest::wait_until([&] { return chat.conversation().size() == 2; }));
    QLabel* bubble = nullptr;
    for (QLabel* l : chat.findChildren<QLabel*>(QStringLiteral("shapeTheirs"))) bubble = l;
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->openExternalLinks());
    emit bubble->linkActivated(QStringLiteral("http://example.org"));
    emit bubble->linkActivated(QStringLiteral("https://example.org"));
    EXPECT_EQ(ui.opened_links, std::vector<std::string>{"https://example.org"});
    daily_mission::wait_for_live_workers(5000);
}

}  // namespace
}  // namespace orvane::gui
