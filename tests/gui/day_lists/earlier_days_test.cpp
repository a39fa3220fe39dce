// The earlier days' panel and its rules over the real mission store and
// task log: when the Today page's panel and amber button show, the
// morning's open state and the person's toggle, the first rows and "Show
// more", Add all with and without its question, letting older tasks go
// with undo, and a copy of words already on today's list.
#include <QPushButton>

#include "core/settings.h"
#include "day_lists_fixture.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/unfinished_panel/unfinished_panel.h"

namespace orvane::gui::day_lists {
namespace {

using test_support::DayListsTest;
using unfinished_panel::UnfinishedPanel;

class EarlierDaysTest : public DayListsTest {
public:
    UnfinishedPanel* panel() { return lists_->today_panel(); }
    QPushButton* amber() { return page_->unfinished_btn(); }
    // What the panel shows, read off its widgets.
    std::vector<std::string> row_titles(UnfinishedPanel* p) {
        std::vector<std::string> out;
        for (QFrame* row : p->rows()) {
            const auto labels = row->findChildren<QLabel*>();
            out.push_back(labels.isEmpty() ? std::string() : labels.front()->toolTip().isEmpty()
                                                                 ? labels.front()->text().toStdString()
                                                                 : labels.front()->toolTip().toStdString());
        }
        return out;
    }
    QPushButton* row_button(UnfinishedPanel* p, int row, const char* text) {
        for (QPushButton* b : p->rows().at(static_cast<std::size_t>(row))->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    }
};

TEST_F(EarlierDaysTest, NothingWaitingHidesTheButtonAndThePanelAndStartYourDaySaysSo) {
    put(-1, {"Done already"}, "completed");
    build();
    EXPECT_TRUE(amber()->isHidden());
    EXPECT_TRUE(panel()->isHidden());

    pages_->open_daily_mission_prompt();
    UnfinishedPanel* start = lists_->start_panel();
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isHidden());
    EXPECT_EQ(start->line()->text(), QString::fromLatin1(unfinished_panel::LINE_NOTHING));
    EXPECT_TRUE(start->toggle_button()->isHidden());
    EXPECT_TRUE(start->rows().empty());

    // Without a task log nothing shows, whatever the days hold.
    put(-2, {"Waiting"});
    window_.reset();
    build(false);
    EXPECT_TRUE(amber()->isHidden());
    EXPECT_TRUE(panel()->isHidden());
}

TEST_F(EarlierDaysTest, TheMorningOpensThePanelTheFirstTaskClosesItAndATogglesHoldsUntilMidnight) {
    put(-1, {"Call the bank"});
    build();
    // No list yet today: open.
    EXPECT_FALSE(panel()->isHidden());
    EXPECT_TRUE(panel()->is_open());
    EXPECT_FALSE(amber()->isHidden());
    EXPECT_EQ(amber()->text(), QStringLiteral("Review tasks from earlier days (1)"));
    EXPECT_EQ(row_titles(panel()), (std::vector<std::string>{"Call the bank"}));
    EXPECT_EQ(panel()->headings(), QStringList{QStringLiteral("Yesterday")});

    // The first task closes it.
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("Write the intro")));
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_FALSE(amber()->isHidden());

    // A press reverses the rule for the rest of the day, through repaints.
    amber()->click();
    EXPECT_FALSE(panel()->isHidden());
    page_->refresh_today();
    EXPECT_FALSE(panel()->isHidden());
    amber()->click();
    EXPECT_TRUE(panel()->isHidden());

    // The next morning the rule is back: the day has no list yet, so open.
    set_day(2025, 1, 9);
    page_->refresh_today();
    EXPECT_FALSE(panel()->isHidden());
    // ... and a choice made yesterday no longer counts.
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("Another")));
    EXPECT_TRUE(panel()->isHidden());
}

TEST_F(EarlierDaysTest, SevenWaitingShowSixRowsUntilShowMoreThenAllForGood) {
    put(-1, {"One", "Two", "Three"});
    put(-3, {"Four", "Five", "Six", "Seven"});
    build();
    ASSERT_FALSE(panel()->isHidden());
    EXPECT_EQ(panel()->rows().size(), 6u);
    EXPECT_EQ(panel()->headings(), (QStringList{QStringLiteral("Yesterday"), QStringLiteral("Sunday 5 January")}));
    ASSERT_FALSE(panel()->show_more_button()->isHidden());
    EXPECT_EQ(panel()->show_more_button()->text(), QStringLiteral("Show 1 more"));

    panel()->show_more_button()->click();
    EXPECT_EQ(panel()->rows().size(), 7u);
    EXPECT_TRUE(panel()->show_more_button()->isHidden());
    for (int i = 0; i < 3; ++i) page_->refresh_today();
    store().increment({{"nudges_sent", 1}});
    EXPECT_EQ(panel()->rows().size(), 7u);
    EXPECT_TRUE(panel()->show_more_button()->isHidden());
}

TEST_F(EarlierDaysTest, RepaintsThatChangeNothingRebuildNoRow) {
    put(-1, {"One", "Two"});
    build();
    const int before = panel()->redraws();
    for (int i = 0; i < 20; ++i) store().increment({{"nudges_sent", 1}});
    page_->refresh_today();
    EXPECT_EQ(panel()->redraws(), before);
    // A let-go changes what shows: one redraw.
    lists_->unfinished_let_go(panel()->entries().front());
    EXPECT_EQ(panel()->redraws(), before + 1);
    EXPECT_EQ(panel()->rows().size(), 1u);
    EXPECT_EQ(last_toast(), QString::fromLatin1(LET_GO_DONE));
}

TEST_F(EarlierDaysTest, AddAllAsksOnlyAboveFiveAndCopiesInTheOrderShown) {
    struct Case {
        int waiting;
        bool yes;
        bool add_all_shown;
        bool asked;
        std::size_t copied;
    } cases[] = {
        {1, true, false, false, 1},
        {5, true, true, false, 5},
        {6, true, true, true, 6},
        {6, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        SCOPED_TRACE(c.yes);
        window_.reset();
        for (const auto& d : store().all_missions()) store().remove_day(d.date);
        // Titles of their own per case: the log follows each title's newest day.
        std::vector<std::string> titles;
        for (int i = 0; i < c.waiting; ++i)
            titles.push_back("Case " + std::to_string(&c - cases) + " task " + std::to_string(i + 1));
        put(-2, titles);
        build();
        EXPECT_EQ(!panel()->add_all_button()->isHidden(), c.add_all_shown);
        ui_.boxes.clear();
        ui_.confirms = {c.yes};
        lists_->unfinished_add_all();
        const auto asked = boxes_of("confirm");
        EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked && !asked.empty()) {
            EXPECT_EQ(asked.front().first, QStringLiteral("Add all to today"));
            EXPECT_EQ(asked.front().second,
                      QStringLiteral("Put all 6 unfinished tasks from earlier days on today's list? They go at the "
                                     "end, in the order shown, and the originals stay on their own days."));
        }
        const auto now = today_titles();
        ASSERT_EQ(now.size(), c.copied);
        for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], titles[i]);
        if (c.copied > 0) {
            EXPECT_EQ(last_toast(), QStringLiteral("Added %1 task%2 to the end of today's list")
                                        .arg(c.copied)
                                        .arg(c.copied == 1 ? "" : "s"));
            // Nothing waits any more: each original is marked brought forward.
            EXPECT_TRUE(log_->unfinished_earlier(day(0)).empty());
            EXPECT_TRUE(amber()->isHidden());
        }
    }
}

TEST_F(EarlierDaysTest, LettingOlderTasksGoAsksAndUndoPutsThemBack) {
    put(-1, {"Recent"});
    build();
    // Only the last seven days: no link.
    EXPECT_TRUE(panel()->let_go_old_link()->isHidden());

    window_.reset();
    put(-8, {"Old one", "Old two"});  // the 31st: more than a week before the 8th
    put(-7, {"Just a week"});         // the 1st: not more than a week
    build();
    QPushButton* link = panel()->let_go_old_link();
    ASSERT_FALSE(link->isHidden());
    EXPECT_EQ(link->text(), QStringLiteral("Let go of everything older than a week (2)"));
    EXPECT_EQ(link->accessibleName(), QStringLiteral("Let go of everything older than a week"));

    ui_.confirms = {false, true};
    link->click();
    ASSERT_EQ(boxes_of("confirm").size(), 1u);
    EXPECT_EQ(boxes_of("confirm")[0].first, QStringLiteral("Let go of older tasks"));
    EXPECT_TRUE(ui_.boxes[0].ends_with(" [Yes/No]")) << ui_.boxes[0];
    EXPECT_EQ(panel()->entries().size(), 4u);
    link->click();
    ASSERT_EQ(boxes_of("confirm").size(), 2u);
    EXPECT_EQ(boxes_of("confirm")[1].second, QStringLiteral("Let go of the 2 unfinished tasks from more than a week ago? They "
                                                 "come off this list and stay in the task log as not done."));
    EXPECT_EQ(panel()->entries().size(), 2u);
    EXPECT_EQ(last_toast(), QStringLiteral("Let go of 2 older tasks"));
    EXPECT_EQ(window_->undo_manager()->peek_undo(), QStringLiteral("let go of 2 older tasks"));
    // Still in the log, as not done.
    for (const json& e : log_->entries()) {
        if (get_str(e, "title").rfind("Old", 0) == 0) {
            EXPECT_EQ(outcome_label(e, day(0)), "Not done");
        }
    }

    window_->dashboard_undo();
    EXPECT_EQ(panel()->entries().size(), 4u);
    EXPECT_FALSE(panel()->let_go_old_link()->isHidden());
}

TEST_F(EarlierDaysTest, AddToTodayCopiesToTheEndAndWordsAlreadyOpenTodayAddNothing) {
    const std::vector<Task> earlier = put(-1, {"Call the bank", "Email  Sam"});
    put(0, {"email sam"});
    build();
    // Today has a list: closed until the person opens it.
    EXPECT_TRUE(panel()->isHidden());
    amber()->click();
    ASSERT_FALSE(panel()->isHidden());
    // The log itself leaves out what today's list already names.
    ASSERT_EQ(panel()->rows().size(), 1u);

    // Those words, collapsed, are already open today: nothing is added.
    lists_->unfinished_add(log_->get(earlier[1].id).value_or(json()));
    EXPECT_EQ(today_titles(), std::vector<std::string>{"email sam"});
    EXPECT_EQ(last_toast(), QString::fromLatin1(ALREADY_ON_TODAY));

    // A copy at the end, with its own id; the original stays, not done.
    QPushButton* add = row_button(panel(), 0, "Add to today");
    ASSERT_NE(add, nullptr);
    add->click();
    const auto now = store().today_mission();
    ASSERT_TRUE(now);
    ASSERT_EQ(now->tasks.size(), 2u);
    EXPECT_EQ(now->tasks.back().title, "Call the bank");
    EXPECT_EQ(now->tasks.back().status, "pending");
    EXPECT_NE(now->tasks.back().id, earlier[0].id);
    EXPECT_EQ(last_toast(), QString::fromLatin1(ADDED_TO_END));
    const json original = log_->get(earlier[0].id).value_or(json());
    EXPECT_EQ(get_str(original, "brought_forward_to"), now->tasks.back().id);
    EXPECT_EQ(outcome_label(original, day(0)), "Not done");
    EXPECT_EQ(store().mission_for(day(-1))->tasks.front().status, "pending");
    // Nothing waits now; the panel redrew under the pressed button, which
    // is freed only once its press has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel()->entries().empty());
    EXPECT_TRUE(amber()->isHidden());
}

}  // namespace
}  // namespace orvane::gui::day_lists
