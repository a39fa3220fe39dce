// The Roadmap page over a real goal store and today's real record: what a
// card offers, Mark done and Reopen with today's linked tasks following,
// Delete's question, sub-goals, breakdowns (by hand, automatic, twice, with
// no steps, for a goal deleted meanwhile), the add-goal dialog's refusals
// and results, and the once-a-day picker.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/day/goal_shape_chat/goal_shape_chat.h"
#include "gui/day/goals_view/goal_card.h"
#include "gui/goals_view/older_pages_fixture.h"
#include "gui/day/goals_view/roadmap_view_rules.h"
#include "gui/theme/typography.h"
#include "monitor/privacy.h"

namespace orvane::gui {
namespace {

using namespace older_testing;
using goals_view::AddGoalDialog;
using goals_view::BreakdownDialog;
using goals_view::GoalsView;

struct RoadmapTest : OlderPagesTest {
    std::unique_ptr<QWidget> page;
    GoalsView* view() { return pages_->goals_view(); }
    void open(bool with_engine = true) {
        build(with_engine);
        page.reset(pages_->make_roadmap_tab());
    }
    ~RoadmapTest() override { page.reset(); }
    std::string add(const std::string& title, const std::string& horizon, const std::string& parent = {}) {
        NewGoal more;
        more.horizon = horizon;
        if (!parent.empty()) more.parent_id = parent;
        return goals_.add(title, more).id;
    }
    void today_with(const std::vector<std::pair<std::string, std::string>>& linked) {
        DailyMission m;
        m.date = "2025-01-08";
        m.main_goal = "Ship";
        for (const auto& [title, goal] : linked) {
            Task t = task(title);
            t.goal_id = goal;
            m.tasks.push_back(t);
        }
        store().set_mission(m);
    }
    std::string task_status(std::size_t i) { return store().today_mission()->tasks.at(i).status; }
};

TEST_F(RoadmapTest, WhatEachCardOffers) {
    const std::string year = add("Run a marathon", "year");
    const std::string half = add("Half marathon", "half_year", year);
    const std::string done = add("Buy shoes", "week", year);
    goals_.set_status(done, GOAL_COMPLETED);
    const std::string day = add("Stretch", "day");
    const std::string custom = add("Summer plan", "custom");
    open();
    view()->rebuild();

    const QString kBreak = QStringLiteral("Break down"), kToday = QStringLiteral("\u2192 Today");
    EXPECT_TRUE(view()->buttons_of(year).contains(kBreak));
    EXPECT_FALSE(view()->buttons_of(year).contains(kToday));  // it has children
    EXPECT_TRUE(view()->buttons_of(half).contains(kToday));
    EXPECT_FALSE(view()->buttons_of(done).contains(kBreak));  // complete: neither
    EXPECT_FALSE(view()->buttons_of(done).contains(kToday));
    EXPECT_TRUE(view()->buttons_of(done).contains(QStringLiteral("\u21ba")));
    EXPECT_FALSE(view()->buttons_of(day).contains(kBreak));
    EXPECT_FALSE(view()->buttons_of(custom).contains(kBreak));
    EXPECT_EQ(view()->menu_of(year),
              (QStringList{QStringLiteral("Break into 6 months steps"), QStringLiteral("Add a sub-goal"),
                           QStringLiteral("Edit goal"), QStringLiteral("Mark done"), QString(),
                           QStringLiteral("Delete goal")}));
    EXPECT_TRUE(view()->menu_of(done).contains(QStringLiteral("Reopen")));

    // Sub-goals of a "day" and a "custom" goal are "day" steps.
    prompt_answer_ = QStringLiteral("  Ten minutes  ");
    view()->add_sub_goal(day);
    view()->add_sub_goal(custom);
    ASSERT_EQ(goals_.children_of(day).size(), 1u);
    EXPECT_EQ(goals_.children_of(day)[0].horizon, "day");
    EXPECT_EQ(goals_.children_of(day)[0].title, "Ten minutes");
    EXPECT_EQ(goals_.children_of(custom)[0].horizon, "day");
    EXPECT_EQ(boxes_.at(0).title, QStringLiteral("Add a sub-goal"));
    EXPECT_EQ(boxes_.at(0).body, QStringLiteral("A day-level step toward \u201cStretch\u201d:"));
    // The page drew the new step.
    EXPECT_NE(view()->card_for(goals_.children_of(day)[0].id), nullptr);
}

TEST_F(RoadmapTest, MarkDoneTakesEverythingUnderItAndTodayFollowsReopenIsOneGoal) {
    const std::string year = add("Launch", "year");
    const std::string a = add("Site", "month", year);
    const std::string b = add("Video", "month", year);
    open();
    today_with({{"Site", a}, {"Video", b}});

    // A click on the card's ✓.
    auto* card = qobject_cast<goals_view::GoalCard*>(view()->card_for(year));
    ASSERT_NE(card, nullptr);
    page->resize(900, 700);
    card->resize(800, card->heightForWidth(800));
    const QRect done_at = card->action_rect(QStringLiteral("goalDone"));
    ASSERT_FALSE(done_at.isEmpty());
    QTest::mouseClick(card, Qt::LeftButton, {}, done_at.center());
    for (const std::string& id : {year, a, b}) EXPECT_EQ(goals_.get(id)->status, GOAL_COMPLETED) << id;
    EXPECT_EQ(task_status(0), "completed");
    EXPECT_EQ(task_status(1), "completed");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view()->card_for(year)->property("done").toBool(), true);

    // From the keyboard: Right to a card's button, Return presses it.
    auto* site = qobject_cast<goals_view::GoalCard*>(view()->card_for(a));
    ASSERT_NE(site, nullptr);
    const int reopen_at = static_cast<int>(site->action_texts().indexOf(QStringLiteral("\u21ba")));
    ASSERT_GE(reopen_at, 0);
    for (int i = 0; i <= reopen_at; ++i) QTest::keyClick(site, Qt::Key_Right);
    QTest::keyClick(site, Qt::Key_Return);
    EXPECT_EQ(goals_.get(a)->status, GOAL_ACTIVE);
    EXPECT_EQ(goals_.get(year)->status, GOAL_COMPLETED);
    EXPECT_EQ(goals_.get(b)->status, GOAL_COMPLETED);
    EXPECT_NE(task_status(0), "completed");  // open again (the store makes it the task in hand)
    EXPECT_EQ(task_status(1), "completed");

    // → Today puts a step on today's list, linked, once.
    const std::string c = add("Press kit", "week", year);
    view()->rebuild();
    view()->send_to_today(c);
    view()->send_to_today(c);
    const auto day = store().today_mission();
    ASSERT_EQ(day->tasks.size(), 3u);
    EXPECT_EQ(day->tasks[2].goal_id, c);
}

TEST_F(RoadmapTest, DeleteAsksAboutSubGoalsAndTakesThemAlong) {
    const std::string top = add("Novel", "year");
    add("Outline", "quarter", top);
    add("Draft", "quarter", top);
    open();
    today_with({{"Novel", top}});
    confirm_answer_ = false;
    view()->delete_goal(top);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, QStringLiteral("Delete goal"));
    EXPECT_EQ(boxes_[0].body,
              QStringLiteral("Delete \u201cNovel\u201d?<br><br>This also deletes its 2 sub-goal(s)."));
    EXPECT_EQ(goals_.goals().size(), 3u);
    confirm_answer_ = true;
    view()->delete_goal(top);
    EXPECT_TRUE(goals_.goals().empty());
    // The linked task stays, unlinked.
    EXPECT_EQ(store().today_mission()->tasks.at(0).goal_id, "");
    EXPECT_EQ(view()->card_for(top), nullptr);
}

TEST_F(RoadmapTest, BreakdownsByHandAutomaticOnceAtATimeAndDroppedForAGoneGoal) {
    const std::string goal = add("Get fit", "month");
    open();
    // By hand: each non-blank line a week step.
    answer_ = [](QDialog& d) {
        auto& b = static_cast<BreakdownDialog&>(d);
        b.box()->setPlainText(QStringLiteral(" Walk daily \n\n  Gym twice "));
        b.use_my_steps();
        return d.result();
    };
    view()->break_down(goal);
    auto kids = goals_.children_of(goal);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0].title, "Walk daily");
    EXPECT_EQ(kids[1].horizon, "week");

    // Automatic, asked twice while the first runs.
    answer_ = [](QDialog& d) {
        auto& b = static_cast<BreakdownDialog&>(d);
        b.box()->setPlainText(QStringLiteral("mornings only"));
        b.auto_generate();
        return d.result();
    };
    engine_->answer("breakdown", json::array({"Run 5k", "Swim"}));
    engine_->hold();
    view()->break_down(goal);
    ASSERT_TRUE(engine_->wait_for_calls(1));
    EXPECT_TRUE(view()->breaking(goal));
    view()->break_down(goal);
    // Said once, at the top of the window.
    ASSERT_EQ(ui_.toasts.size(), 1u);
    EXPECT_EQ(ui_.toasts[0], (std::pair<std::string, std::string>{"info", goals_view::kAlreadyBreaking}));
    EXPECT_EQ(ui_.toast_options[0].position, QStringLiteral("top"));
    engine_->release();
    ASSERT_TRUE(wait_until([&] { return goals_.children_of(goal).size() == 4u; }));
    const auto call = engine_->calls().at(0);
    EXPECT_EQ(call.text, "Get fit");
    EXPECT_EQ(call.child_horizon, "week");
    EXPECT_EQ(call.count, 4);
    EXPECT_EQ(call.context.value_or(""), "mornings only");
    EXPECT_EQ(engine_->calls().size(), 1u);

    // No steps: the box, online and fully local.
    view()->break_down(goal);
    ASSERT_TRUE(wait_until([&] { return !boxes_.empty(); }));
    EXPECT_EQ(boxes_.back().title, QStringLiteral("Break down"));
    EXPECT_EQ(boxes_.back().body,
              controls::plain_html(theme::typography::drawable_signs(QString::fromUtf8(goals_view::kNoStepsOnline))));
    fully_local();
    view()->break_down(goal);
    ASSERT_TRUE(wait_until([&] { return boxes_.size() == 2; }));
    EXPECT_EQ(boxes_.back().body, controls::plain_html(theme::typography::drawable_signs(
                                      QString::fromUtf8(privacy::FULLY_LOCAL_NOTICE) + QStringLiteral("  ") +
                                      QString::fromUtf8(goals_view::kNoStepsLocalTail))));

    // A goal deleted while its steps are being made: the answer is dropped.
    engine_->answer("breakdown", json::array({"Late step"}));
    engine_->hold();
    view()->break_down(goal);
    ASSERT_TRUE(engine_->wait_for_calls(4));
    goals_.remove(goal);
    engine_->release();
    ASSERT_TRUE(wait_until([&] { return !view()->breaking(goal); }));
    EXPECT_TRUE(goals_.goals().empty());
    EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(RoadmapTest, TheAddDialogRefusesBlanksAndAnswersWhatWasChosen) {
    open();
    goals_view::RoadmapParts parts = view()->parts();
    {
        AddGoalDialog d(view()->ui(), parts);
        d.try_accept();
        EXPECT_EQ(d.title_field()->placeholderText(), QString::fromUtf8(goals_view::kNameItFirst));
        EXPECT_FALSE(d.result_data());
        ASSERT_NE(d.shape_button(), nullptr);
        d.help_me_shape();
        EXPECT_EQ(d.title_field()->placeholderText(), QString::fromUtf8(goals_view::kRoughGoalFirst));
        EXPECT_TRUE(dialogs_.isEmpty());
    }
    {
        AddGoalDialog d(view()->ui(), parts);
        d.title_field()->setText(QStringLiteral("  Summer trip "));
        d.timeframe()->setCurrentIndex(d.timeframe()->findData(QStringLiteral("custom")));
        d.date_box()->setChecked(true);
        d.date_field()->setDate(QDate(2025, 7, 1));
        EXPECT_TRUE(d.timeframe()->isHidden());
        d.try_accept();
        ASSERT_TRUE(d.result_data());
        EXPECT_EQ(d.result_data()->title, QStringLiteral("Summer trip"));
        EXPECT_EQ(d.result_data()->horizon, "custom");
        EXPECT_EQ(d.result_data()->custom_label, QStringLiteral("Custom"));
        EXPECT_EQ(d.result_data()->target_date, "2025-07-01");
    }
    // Without an engine there is no shaping; editing fills in the goal.
    parts.ai = [] { return std::shared_ptr<ai::GoalEngine>(); };
    Goal g = goals_.add("Old", {.horizon = "week", .target_date = "2025-02-03"});
    AddGoalDialog edit(view()->ui(), parts, &g);
    EXPECT_EQ(edit.shape_button(), nullptr);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit goal"));
    EXPECT_EQ(edit.title_field()->text(), QStringLiteral("Old"));
    EXPECT_TRUE(edit.date_box()->isChecked());
    EXPECT_EQ(edit.date_field()->date(), QDate(2025, 2, 3));

    // The page's own Add: the chat that created goals ends it, the page draws them.
    engine_->answer("coach", std::string("Sounds good."));
    engine_->answer("plan", json{{"title", "Trip"}, {"children", json::array({{{"title", "Book"}}})}});
    answer_ = [](QDialog& d) {
        if (auto* add = qobject_cast<AddGoalDialog*>(&d)) {
            add->title_field()->setText(QStringLiteral("Trip"));
            add->help_me_shape();
            return add->result();
        }
        auto& chat = static_cast<goal_shape::GoalShapeChat&>(d);
        wait_until([&] { return chat.conversation().size() == 2; });
        chat.build_plan();
        wait_until([&] { return !chat.create_button()->isHidden(); });
        chat.create_goals();
        return chat.result();
    };
    view()->add_goal();
    EXPECT_EQ(dialogs_, (QStringList{QStringLiteral("Add a goal"), QStringLiteral("Shape your goal")}));
    const auto roots = goals_.children_of(std::nullopt);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_NE(view()->card_for(roots[1].id), nullptr);
}

TEST_F(RoadmapTest, ThePickerOffersStepsOnceADayAndSendsTheTickedOnesInOrder) {
    open();
    // Nothing to offer: not shown, not stamped.
    pages_->open_roadmap_picker();
    EXPECT_TRUE(dialogs_.isEmpty());
    EXPECT_EQ(goals_view::roadmap_picker_last_shown.get(config_), "");

    const std::string parent = add("Launch", "month");
    const std::string a = add("Write copy", "week", parent);
    const std::string b = add("Record demo", "week", parent);
    goals_.update(b, json{{"target_date", "2025-01-10"}});
    add("Call Ana", "day");
    today_with({{"Write copy", a}});
    answer_ = [](QDialog& d) {
        auto& p = static_cast<goals_view::RoadmapTaskPicker&>(d);
        for (const auto& [box, goal] : p.boxes()) box->setChecked(true);
        p.accept();
        return QDialog::Accepted;
    };
    pages_->open_roadmap_picker();
    EXPECT_EQ(dialogs_, QStringList{QStringLiteral("Today from your roadmap")});
    EXPECT_EQ(goals_view::roadmap_picker_last_shown.get(config_), "2025-01-08");
    const auto day = store().today_mission();
    ASSERT_EQ(day->tasks.size(), 3u);
    EXPECT_EQ(day->tasks[1].title, "Record demo");  // dated first
    EXPECT_EQ(day->tasks[1].goal_id, b);
    EXPECT_EQ(day->tasks[2].title, "Call Ana");

    // Once a day unless forced.
    add("Another", "day");
    pages_->open_roadmap_picker();
    EXPECT_EQ(dialogs_.size(), 1);
    pages_->open_roadmap_picker(true);
    EXPECT_EQ(dialogs_.size(), 2);
}

TEST_F(RoadmapTest, WithoutAGoalStoreThePageSaysSo) {
    build(true, false);
    std::unique_ptr<QWidget> p(pages_->make_roadmap_tab());
    EXPECT_TRUE(texts(p.get()).contains(QString::fromUtf8(goals_view::kNotAvailable)));
    EXPECT_EQ(pages_->goals_view(), nullptr);
    pages_->open_roadmap_picker(true);
    EXPECT_TRUE(dialogs_.isEmpty());
}

}  // namespace
}  // namespace orvane::gui
