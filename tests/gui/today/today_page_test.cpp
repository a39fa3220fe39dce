// The Today page over the real mission store on a temporary folder: the
// repaint's case table, its silent self-healing writes, the once-a-day
// seeding, the rows rebuilt only when what they show changed, and the
// controls that follow the day.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/program_ports.h"
#include "core/settings.h"
#include "data/store_fixture.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/day/today/focus_ring.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {
namespace {

// The page with its seeding observed (and made to fail on request).
class ProbedPage : public TodayPage {
public:
    using TodayPage::TodayPage;
    int seeds = 0;
    int fail_seeds = 0;

protected:
    int seed_recurring(MissionStore& store) override {
        ++seeds;
        if (fail_seeds > 0) {
            --fail_seeds;
            throw std::runtime_error("seed failed");
        }
        return TodayPage::seed_recurring(store);
    }
};

// Earlier days' unfinished tasks, as the task log will tell them.
class EarlierLog : public TaskLogObserver {
public:
    json unfinished_earlier() override { return json::array({json{{"title", "Old thing"}}}); }
};

class TodayPageTest : public StoreTest {
public:
    using StoreTest::store;
    TodayPageTest() : config_(dir_.file("config.json"), default_config()) {}

    std::unique_ptr<ProbedPage> make_page(TodayActions actions = {}) {
        TodayWindow w;
        w.config = &config_;
        w.missions = &store();
        w.actions = std::move(actions);
        return std::make_unique<ProbedPage>(orvane::test::program_ports(), std::move(w));
    }
    DailyMission day(const std::string& goal, std::vector<Task> tasks, const std::string& status = "active") {
        DailyMission d;
        d.date = today_str();
        d.main_goal = goal;
        d.tasks = std::move(tasks);
        d.status = status;
        return d;
    }
    static QString brand() { return theme::TEXT_BRAND(); }

    ConfigManager config_;
};

struct Row {
    const char* name;
    std::function<void(TodayPageTest&)> setup;
    QString kicker, color, headline, meta;
    bool done_shown;
    const char* mission_entry;
    bool new_mission;
    bool resume;
    const char* tasks_title;
};

TEST_F(TodayPageTest, TheRepaintCaseTable) {
    EarlierLog earlier;
    const QString brand_color = brand();
    const std::vector<Row> rows = {
        {"no record", [](TodayPageTest&) {}, "TODAY", brand_color, "What is first today?",
         QString::fromLatin1(META_EMPTY), false, "Add a mission", false, true, "Tasks  \u00b7  0 / 0 done"},
        {"mission without tasks", [](TodayPageTest& t) { t.store().set_mission(t.day("Ship the report", {})); },
         "TODAY", brand_color, "What is first today?", QString::fromLatin1(META_EMPTY), false, "Edit mission",
         false, false, "Tasks  \u00b7  0 / 0 done"},
        {"one open task", [](TodayPageTest& t) { t.store().set_mission(t.day("", {task("Write intro")})); },
         "CURRENT TASK", brand_color, "Write intro", "This is the last one on today's list.", true, "Add a mission",
         false, false, "Tasks  \u00b7  0 / 1 done"},
        {"three open",
         [](TodayPageTest& t) { t.store().set_mission(t.day("Goal", {task("A"), task("B"), task("C")})); },
         "CURRENT TASK", brand_color, "A", "Up next: B   \u00b7   then 1 more", true, "Edit mission", false, false,
         "Tasks  \u00b7  0 / 3 done"},
        {"all completed",
         [](TodayPageTest& t) {
             t.store().set_mission(t.day("Goal", {task("A", "completed"), task("B", "completed")}));
         },
         "ALL DONE FOR TODAY  \u2713", "#3DDC97", "Everything on today's list is done.",
         "Add another task any time and it becomes the one in hand.", false, "Edit mission", true, false,
         "Tasks  \u00b7  2 / 2 done"},
        {"one completed one skipped",
         [](TodayPageTest& t) { t.store().set_mission(t.day("", {task("A", "completed"), task("B", "skipped")})); },
         "ALL DONE FOR TODAY  \u2713", "#3DDC97", "Everything on today's list is done.",
         "Add another task any time and it becomes the one in hand.", false, "Add a mission", false, false,
         "Tasks  \u00b7  1 / 2 done"},
        {"empty title in hand", [](TodayPageTest& t) { t.store().set_mission(t.day("", {task(""), task("Next")})); },
         "CURRENT TASK", brand_color, " ", "Up next: Next", true, "Add a mission", false, false,
         "Tasks  \u00b7  0 / 2 done"},
        {"empty list with earlier unfinished",
         [&earlier](TodayPageTest& t) {
             t.store().attach_task_log(&earlier);
             t.store().set_mission(t.day("", {}));
         },
         "TODAY", brand_color, "What is first today?", QString::fromLatin1(META_EMPTY_EARLIER), false,
         "Add a mission", false, false, "Tasks  \u00b7  0 / 0 done"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        store().reset_today();
        store().attach_task_log(nullptr);
        row.setup(*this);
        QSignalSpy changed(&store(), &MissionStore::mission_changed);
        TodayActions actions;
        actions.yesterdays_resumable_mission = [] { return std::optional<DailyMission>(DailyMission{}); };
        auto page = make_page(std::move(actions));
        MissionHeroCard* hero = page->mission_hero();
        EXPECT_EQ(hero->kicker_label()->text(), row.kicker);
        EXPECT_EQ(hero->kicker_color(), row.color);
        EXPECT_EQ(hero->goal_label()->text(), row.headline);
        EXPECT_EQ(hero->meta_label()->text(), row.meta);
        EXPECT_EQ(hero->goal_label()->textFormat(), Qt::PlainText);
        EXPECT_EQ(hero->meta_label()->textFormat(), Qt::PlainText);
        EXPECT_EQ(!page->now_done_btn()->isHidden(), row.done_shown);
        EXPECT_EQ(page->kebab_action_mission()->text(), QString::fromLatin1(row.mission_entry));
        EXPECT_EQ(page->kebab_action_new_mission()->isVisible(), row.new_mission);
        EXPECT_EQ(page->kebab_action_resume()->isEnabled(), row.resume);
        EXPECT_EQ(page->tasks_box()->title(), QString::fromUtf8(row.tasks_title));
        EXPECT_FALSE(page->add_task_input()->parentWidget()->isHidden());
        EXPECT_EQ(changed.count(), 0);
        store().attach_task_log(nullptr);
    }
}

TEST_F(TodayPageTest, ASilentRepaintCompletesAFinishedDayAndReopensItWhenWorkComesBack) {
    store().set_mission(day("Goal", {task("A", "completed"), task("B", "completed")}));
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    auto page = make_page({.reset_today_mission = [](TodayPage&) {}, .wrap_up_the_day = [](TodayPage&) {}});
    EXPECT_EQ(store().today_mission()->status, "completed");
    EXPECT_FALSE(page->kebab_action_wrapup()->isEnabled());
    EXPECT_TRUE(page->kebab_action_reset()->isEnabled());
    EXPECT_EQ(changed.count(), 0);

    // A task added to the finished day: the next repaint reopens it.
    store().update(today_str(), [](DailyMission& d) { d.tasks.push_back(task("C")); });
    changed.clear();
    page->refresh_today();
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(page->mission_hero()->goal_label()->text(), QStringLiteral("C"));
    EXPECT_FALSE(page->now_done_btn()->isHidden());
    EXPECT_TRUE(page->kebab_action_wrapup()->isEnabled());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TodayPageTest, OneCompletedOneSkippedIsAllDoneYetTheDayStaysOpen) {
    store().set_mission(day("", {task("A", "completed"), task("B", "skipped")}));
    auto page = make_page({.wrap_up_the_day = [](TodayPage&) {}});
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(page->card_tasks_value()->text(), QStringLiteral("1 / 2"));
    EXPECT_TRUE(page->kebab_action_wrapup()->isEnabled());
}

TEST_F(TodayPageTest, ACompletedDayThatGetsASeededTaskShowsWrappedUpUntilTheNextRepaint) {
    set_day(2025, 1, 7);
    DailyMission yesterday = day("", {task("Stretch")});
    yesterday.tasks[0].recurring = "daily";
    store().set_mission(yesterday);
    set_day(2025, 1, 8);
    store().set_mission(day("", {task("A", "completed")}, "completed"));
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    auto page = make_page();
    EXPECT_EQ(page->mission_hero()->kicker_label()->text(), QString::fromLatin1(KICKER_WRAPPED));
    EXPECT_EQ(page->mission_hero()->kicker_color(), QString::fromLatin1(WRAPPED_GREY));
    EXPECT_EQ(page->mission_hero()->goal_label()->text(), QString::fromLatin1(HEADLINE_WRAPPED));
    EXPECT_EQ(page->mission_hero()->meta_label()->text(), QString::fromLatin1(META_WRAPPED));
    EXPECT_TRUE(page->now_done_btn()->isHidden());
    page->refresh_today();
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(page->mission_hero()->goal_label()->text(), QStringLiteral("Stretch"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TodayPageTest, ADailyTaskCreatesTheDayInTheSameRepaintOnceADayAndAFailedSeedIsRetried) {
    set_day(2025, 1, 7);
    DailyMission yesterday = day("", {task("Stretch")});
    yesterday.tasks[0].recurring = "daily";
    store().set_mission(yesterday);
    set_day(2025, 1, 8);
    ASSERT_FALSE(store().today_mission());
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    auto page = make_page();  // its first repaint seeds
    ASSERT_TRUE(store().today_mission());
    EXPECT_EQ(page->mission_hero()->goal_label()->text(), QStringLiteral("Stretch"));
    EXPECT_EQ(page->tasks_list_widget()->count(), 1);
    EXPECT_EQ(page->recurring_seeded_for(), std::optional<std::string>("2025-01-08"));
    page->refresh_today();
    EXPECT_EQ(page->seeds, 0);
    EXPECT_EQ(store().today_mission()->tasks.size(), 1u);
    EXPECT_EQ(changed.count(), 0);

    // The next day: the first seed fails, the repaint after it tries again.
    set_day(2025, 1, 9);
    page->fail_seeds = 1;
    page->refresh_today();
    EXPECT_EQ(page->seeds, 1);
    EXPECT_EQ(page->recurring_seeded_for(), std::optional<std::string>("2025-01-08"));
    EXPECT_FALSE(store().today_mission());
    page->refresh_today();
    EXPECT_EQ(page->seeds, 2);
    EXPECT_EQ(page->recurring_seeded_for(), std::optional<std::string>("2025-01-09"));
    ASSERT_TRUE(store().today_mission());
    EXPECT_EQ(page->mission_hero()->goal_label()->text(), QStringLiteral("Stretch"));
    page->refresh_today();
    EXPECT_EQ(page->seeds, 2);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TodayPageTest, RowsAreRebuiltOnlyWhenWhatTheyShowChangedCountsAlwaysFollow) {
    store().set_mission(day("", {task("A"), task("B")}));
    auto page = make_page();
    const int built = page->row_rebuilds();
    ASSERT_EQ(page->tasks_list_widget()->count(), 2);
    QWidget* first_row = page->tasks_list_widget()->itemWidget(page->tasks_list_widget()->item(0));

    store().record_nudge("said");
    store().add_minutes("focused", 12);
    page->refresh_today();
    EXPECT_EQ(page->row_rebuilds(), built);
    EXPECT_EQ(page->tasks_list_widget()->itemWidget(page->tasks_list_widget()->item(0)), first_row);
    EXPECT_EQ(page->card_nudges_value()->text(), QStringLiteral("1"));
    EXPECT_EQ(page->mission_hero()->focus_ring()->minutes().first, 12.0);

    // Each field the rows show triggers a rebuild.
    const std::vector<std::function<void(Task&)>> edits = {
        [](Task& t) { t.title = "A2"; },          [](Task& t) { t.priority = "high"; },
        [](Task& t) { t.description = "note"; },  [](Task& t) { t.recurring = "daily"; },
        [](Task& t) { t.estimated_minutes = 5; }, [](Task& t) { t.status = "completed"; },
    };
    int expected = built;
    for (const auto& edit : edits) {
        store().update(today_str(), [&](DailyMission& d) { edit(d.tasks[0]); });
        page->refresh_today();
        EXPECT_EQ(page->row_rebuilds(), ++expected);
    }
    // A new order is a rebuild too.
    store().update(today_str(), [](DailyMission& d) { std::swap(d.tasks[0], d.tasks[1]); });
    page->refresh_today();
    EXPECT_EQ(page->row_rebuilds(), ++expected);
    page->refresh_today();
    EXPECT_EQ(page->row_rebuilds(), expected);
}

// A rebuild keeps the cards whose shape holds: they take the new words and
// place, and their buttons then act on the task they show.  Cards past the
// first screenful of a long list follow in later turns of the event loop.
TEST_F(TodayPageTest, RowsOfTheSameShapeAreKeptAndActOnTheirNewTask) {
    store().set_mission(day("", {task("A"), task("B"), task("C")}));
    auto page = make_page();
    QListWidget* list = page->tasks_list_widget();
    ASSERT_EQ(list->count(), 3);
    QWidget* third = list->itemWidget(list->item(2));

    // B goes: C moves up into B's card, which now completes C.
    store().update(today_str(), [](DailyMission& d) { d.tasks.erase(d.tasks.begin() + 1); });
    page->refresh_today();
    ASSERT_EQ(list->count(), 2);
    QWidget* second = list->itemWidget(list->item(1));
    EXPECT_NE(second, third);
    EXPECT_TRUE(second->toolTip().contains(QStringLiteral("C")));
    QPushButton* circle = second->findChild<QPushButton*>(QStringLiteral("taskCircle"));
    ASSERT_NE(circle, nullptr);
    circle->click();
    QCoreApplication::processEvents();
    const auto today = store().today_mission();
    ASSERT_TRUE(today);
    ASSERT_EQ(today->tasks.size(), 2u);
    EXPECT_NE(today->tasks[0].status, "completed");
    EXPECT_EQ(today->tasks[1].title, "C");
    EXPECT_EQ(today->tasks[1].status, "completed");

    // Forty tasks: the first screenful at once, the rest a batch a turn,
    // each row in its task's words.
    std::vector<Task> many;
    for (int i = 0; i < 40; ++i) many.push_back(task("Task " + std::to_string(i)));
    store().set_mission(day("", many));
    page->refresh_today();
    ASSERT_EQ(list->count(), 40);
    EXPECT_GT(page->rows_to_build(), 0);
    EXPECT_LE(page->rows_to_build(), 40 - kRowsAtOnce);
    // A row still waiting stands in at an open row's height.
    EXPECT_EQ(list->item(39)->sizeHint().height(), list->item(1)->sizeHint().height());
    for (int i = 0; i < 10 && page->rows_to_build() > 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(page->rows_to_build(), 0);
    for (int i : {0, 12, 39}) {
        QWidget* card = list->itemWidget(list->item(i));
        ASSERT_NE(card, nullptr) << i;
        EXPECT_TRUE(card->toolTip().contains(QStringLiteral("Task %1<").arg(i))) << i;
    }
}

// A day of hundreds of tasks: past the first rows a card is built only as
// the page scrolls near it, so the page does not hold a card per task.
TEST_F(TodayPageTest, ALongDayBuildsItsLaterCardsAsThePageScrollsToThem) {
    constexpr int kTasks = 3 * kRowsBeforeScroll;
    std::vector<Task> many;
    for (int i = 0; i < kTasks; ++i) many.push_back(task("Task " + std::to_string(i)));
    store().set_mission(day("", many));
    auto page = make_page();
    page->resize(900, 660);
    QListWidget* list = page->tasks_list_widget();
    const auto settle = [&] {
        for (int i = 0; i < 40; ++i) QCoreApplication::processEvents();
    };
    // Not on screen: the first rows only.
    settle();
    ASSERT_EQ(list->count(), kTasks);
    EXPECT_EQ(kTasks - page->rows_to_build(), kRowsBeforeScroll);

    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    settle();
    EXPECT_EQ(kTasks - page->rows_to_build(), kRowsBeforeScroll) << "rows far below the view were built";
    QScrollBar* bar = page->today_scroll()->verticalScrollBar();
    for (int guard = 0; guard < 60 && page->rows_to_build() > 0; ++guard) {
        bar->setValue(bar->maximum());
        settle();
    }
    EXPECT_EQ(page->rows_to_build(), 0);
    for (int i : {kRowsBeforeScroll, kTasks - 1}) {
        QWidget* card = list->itemWidget(list->item(i));
        ASSERT_NE(card, nullptr) << i;
        EXPECT_TRUE(card->toolTip().contains(QStringLiteral("Task %1<").arg(i))) << i;
    }
}

TEST_F(TodayPageTest, TheStoreSignalsRepaintAndTheEmptyListShowsItsEmptyState) {
    auto page = make_page();
    ASSERT_EQ(page->tasks_list_widget()->count(), 1);
    auto* empty = qobject_cast<controls::EmptyState*>(
        page->tasks_list_widget()->itemWidget(page->tasks_list_widget()->item(0)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title_label()->text(), QString::fromLatin1(EMPTY_TITLE));
    EXPECT_EQ(page->tasks_list_widget()->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_GE(page->tasks_list_widget()->maximumHeight(), kListFloor);
    EXPECT_EQ(page->tasks_list_widget()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    store().set_mission(day("Plan", {task("One"), task("Two")}));  // mission_changed repaints
    EXPECT_EQ(page->tasks_list_widget()->count(), 2);
    EXPECT_EQ(page->mission_hero()->mission_text()->text(), QStringLiteral("Plan"));
    EXPECT_FALSE(page->order_hint()->isHidden());
    store().increment({{"nudges_sent", 3}});  // stats_changed repaints
    EXPECT_EQ(page->card_nudges_value()->text(), QStringLiteral("3"));
}

TEST_F(TodayPageTest, ControlsWithoutAHandlerStayHiddenAndHandlersTurnThemOn) {
    store().set_mission(day("Goal", {task("A")}));
    auto page = make_page();
    EXPECT_TRUE(page->suggest_tasks_btn()->isHidden());
    EXPECT_TRUE(page->task_log_btn()->isHidden());
    EXPECT_TRUE(page->delete_all_tasks_btn()->isHidden());
    EXPECT_TRUE(page->mission_tools_shelf()->isHidden());
    EXPECT_FALSE(page->kebab_action_reset()->isVisible());
    EXPECT_FALSE(page->kebab_action_wrapup()->isVisible());
    ASSERT_NE(page->break_btn(), nullptr);
    EXPECT_TRUE(page->break_btn()->isHidden());
    EXPECT_TRUE(page->unfinished_btn()->isHidden());

    int done = 0, suggested = 0, wins = 0;
    page->actions().complete_now_task = [&](TodayPage&) { ++done; };
    page->actions().suggest_tasks = [&](TodayPage&) { ++suggested; };
    page->actions().open_wins = [&](TodayPage&) { ++wins; };
    page->actions().open_delete_all_tasks_dialog = [](TodayPage&) {};
    page->controls_follow_actions();
    page->refresh_today();
    EXPECT_FALSE(page->suggest_tasks_btn()->isHidden());
    EXPECT_FALSE(page->mission_tools_shelf()->isHidden());
    EXPECT_FALSE(page->delete_all_tasks_btn()->isHidden());
    EXPECT_TRUE(page->delete_all_tasks_btn()->isEnabled());
    // Drawn as a destructive action, not as the page's primary button.
    EXPECT_TRUE(page->delete_all_tasks_btn()->property("danger").toBool());
    page->now_done_btn()->click();
    page->suggest_tasks_btn()->click();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(suggested, 1);

    // A throwing handler is logged and goes no further.
    page->actions().complete_now_task = [](TodayPage&) { throw std::runtime_error("x"); };
    page->now_done_btn()->click();
}

TEST_F(TodayPageTest, TitlesGoalsAndLearnedNamesAreShownAsText) {
    DailyMission d = day("<b>bold</b>", {task("<i>x</i> & <a href='y'>z</a>")});
    d.user_today_allowlist = json::array({json{{"pattern", "<b>app</b>"}}});
    store().set_mission(d);
    int popups = 0;
    auto page = make_page({.show_learned_today_popup = [&](TodayPage&) { ++popups; }});
    MissionHeroCard* hero = page->mission_hero();
    EXPECT_EQ(hero->goal_label()->text(), QStringLiteral("<i>x</i> & <a href='y'>z</a>"));
    EXPECT_EQ(hero->goal_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(hero->mission_text()->textFormat(), Qt::PlainText);
    hero->learned_chip()->click();
    EXPECT_EQ(popups, 1);
}

TEST_F(TodayPageTest, BreaksComeFromTodaysSelfCareRecordOnly) {
    settings::self_care_breaks.set(config_, json{{"date", "2025-01-08"}, {"count", 2}});
    auto page = make_page();
    EXPECT_EQ(page->mission_hero()->breaks_chip()->text(), QStringLiteral("2 breaks today"));
    settings::self_care_breaks.set(config_, json{{"date", "2025-01-07"}, {"count", 5}});
    page->refresh_today();
    EXPECT_TRUE(page->mission_hero()->breaks_chip()->isHidden());
    settings::self_care_breaks.set(config_, json{{"date", "2025-01-08"}, {"count", "lots"}});
    EXPECT_EQ(page->self_care_breaks_today(), 0);
}

TEST(TodayPageNoStore, ShowsTheEmptyDayAndWritesNoCounts) {
    TodayPage page(orvane::test::program_ports(), TodayWindow{});
    EXPECT_EQ(page.mission_hero()->kicker_label()->text(), QStringLiteral("TODAY"));
    EXPECT_EQ(page.mission_hero()->goal_label()->text(), QStringLiteral("What is first today?"));
    EXPECT_EQ(page.card_tasks_value()->text(), QStringLiteral("0 / 0"));
    EXPECT_EQ(page.card_nudges_value()->text(), QStringLiteral("0"));
    EXPECT_FALSE(page.kebab_action_reset()->isEnabled());
    EXPECT_FALSE(page.kebab_action_resume()->isEnabled());
    EXPECT_EQ(page.tasks_list_widget()->count(), 1);
    EXPECT_FALSE(page.today_ring_minutes());
    EXPECT_EQ(page.objectName(), QStringLiteral("todayStack"));
    EXPECT_EQ(page.currentWidget(), static_cast<QWidget*>(page.today_scroll()));
}

TEST(TodayPageNoStore, TheEarlierDaysButtonKeeps14PxFromTheRightOfTheHeading) {
    TodayPage page(orvane::test::program_ports(), TodayWindow{});
    page.resize(1000, 900);
    page.show();
    QCoreApplication::processEvents();
    page.unfinished_btn()->show();
    page.place_unfinished_btn();
    const int width = page.tasks_box()->width();
    EXPECT_EQ(page.unfinished_btn()->geometry().right() + 1, width - kUnfinishedRightGap);
    page.resize(900, 900);  // a resize of the card places it again
    QCoreApplication::processEvents();
    ASSERT_NE(page.tasks_box()->width(), width);
    EXPECT_EQ(page.unfinished_btn()->geometry().right() + 1, page.tasks_box()->width() - kUnfinishedRightGap);
    EXPECT_EQ(page.unfinished_btn()->y(), 0);
}

}  // namespace
}  // namespace orvane::gui::today
