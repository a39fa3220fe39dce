// The task log window and its hooks on the main window, over the real
// mission store and task log: the headings, count lines and clear words,
// paging by 21 days, "Add to today" against today's open titles, copies
// that reopen a finished day, one copy per title, and Clear with its undo
// that lasts only while the window is open.
#include <QCheckBox>
#include <QPushButton>

#include "core/settings.h"
#include "core/task_log_settings.h"
#include "day_lists_fixture.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"

namespace orvane::gui::day_lists {
namespace {

using task_log_dialog::TaskLogDialog;
using task_log_dialog::TaskLogOptions;
using test_support::DayListsTest;

TEST(TaskLogWords, DayHeadings) {
    const QDate wed(2025, 1, 8);
    struct Case {
        const char* iso;
        QDate today;
        const char* heading;
    } cases[] = {
        {"2025-01-08", wed, "Today"},
        {"2025-01-07", wed, "Yesterday"},
        {"2025-01-09", wed, "Tomorrow"},
        {"2025-01-06", wed, "Monday 6 January"},
        {"2024-12-30", wed, "Monday 30 December 2024"},
        {"2026-12-07", QDate(2026, 12, 16), "Monday 7 December"},
        {"2027-01-04", QDate(2026, 12, 16), "Monday 4 January 2027"},
        {"", wed, "Undated"},
        {"someday", wed, "someday"},
        {"2025-02-30", wed, "2025-02-30"},
        {"2025-01-06T10:00", wed, "2025-01-06T10:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(task_log_dialog::day_heading(QString::fromLatin1(c.iso), c.today), QString::fromLatin1(c.heading));
    }
}

TEST(TaskLogWords, CountLinesAndTheClearsWords) {
    const QDate wed(2025, 1, 8);
    struct Case {
        json group;
        const char* line;
    } cases[] = {
        {{{"date", "2025-01-10"}, {"done", 0}, {"counted", 3}, {"removed", 0}, {"hidden", 0}}, "3 planned"},
        {{{"date", "2025-01-07"}, {"done", 2}, {"counted", 3}, {"removed", 1}, {"hidden", 1}},
         "2 of 3 done   \u00b7   1 removed, hidden"},
        {{{"date", "2025-01-07"}, {"done", 2}, {"counted", 3}, {"removed", 1}, {"hidden", 0}},
         "2 of 3 done   \u00b7   1 removed"},
        {{{"date", "2025-01-08"}, {"done", 0}, {"counted", 1}, {"removed", 0}, {"hidden", 0}}, "0 of 1 done"},
        {{{"date", ""}, {"done", 1}, {"counted", 1}, {"removed", 0}, {"hidden", 0}}, "1 of 1 done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(task_log_dialog::day_count_line(c.group, wed), QString::fromUtf8(c.line));
    }
    EXPECT_EQ(task_log_dialog::clear_question(1, 1),
              QStringLiteral("This takes the 1 task from before today, over 1 day, out of the log. Tasks waiting from "
                             "earlier days go with them, since that list reads from the log."));
    EXPECT_EQ(task_log_dialog::clear_question(5, 2),
              QStringLiteral("This takes the 5 tasks from before today, over 2 days, out of the log. Tasks waiting "
                             "from earlier days go with them, since that list reads from the log."));
    EXPECT_EQ(task_log_dialog::clear_done_line(1), QStringLiteral("Cleared 1 task from before today."));
    auto [box, yes] = task_log_dialog::clear_confirm_box(nullptr, 5, 2);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Clear the task log?"));
    EXPECT_EQ(yes->text(), QStringLiteral("Clear them"));
    EXPECT_EQ(box->default_button()->text(), QStringLiteral("Keep them"));
    EXPECT_EQ(box->escape_button(), box->default_button());
    delete box;
}

class TaskLogWindowTest : public DayListsTest {
public:
    std::unique_ptr<TaskLogDialog> open(TaskLogOptions o = {}) {
        if (!o.add_to_today) o.add_to_today = [this](const json& e) { return lists_->task_log_add_to_today(e); };
        if (!o.today_titles) o.today_titles = [this] { return lists_->today_open_titles(); };
        o.config = &config_;
        return std::make_unique<TaskLogDialog>(ui_, log_.get(), std::move(o));
    }
    static std::vector<QPushButton*> adds(TaskLogDialog& d) {
        std::vector<QPushButton*> out;
        for (QPushButton* b : d.findChildren<QPushButton*>(QStringLiteral("taskLogAdd")))
            if (!b->isHidden()) out.push_back(b);
        return out;
    }
    static int on_today_labels(TaskLogDialog& d) {
        int n = 0;
        for (QLabel* l : d.findChildren<QLabel*>(QStringLiteral("taskLogOnToday"))) n += l->isHidden() ? 0 : 1;
        return n;
    }
};

TEST_F(TaskLogWindowTest, TwentyTwoDaysShowTwentyOneCardsThenOneMore) {
    for (int i = 1; i <= 22; ++i) put(-i, {"Task on day " + std::to_string(i)}, "completed");
    build();
    auto d = open();
    EXPECT_EQ(d->groups_total(), 22u);
    EXPECT_EQ(d->day_cards().size(), 21u);
    ASSERT_FALSE(d->show_older_button()->isHidden());
    EXPECT_TRUE(d->empty_note()->isHidden());
    d->show_older_button()->click();
    EXPECT_EQ(d->day_cards().size(), 22u);
    EXPECT_TRUE(d->show_older_button()->isHidden());
    EXPECT_EQ(d->summary_label()->text(),
              QStringLiteral("Every task you have added, day by day, and what became of it. 22 tasks over 22 days, 22 "
                             "done."));
}

TEST_F(TaskLogWindowTest, AddToTodayFollowsTodaysOpenTitles) {
    const auto earlier = put(-1, {"  Write Report ", "Plan  trip", "Call mum"});
    put(-2, {"Finished"}, "completed");
    put(0, {"write report", "plan trip"});
    put(2, {"Later on"});
    build();
    auto d = open();
    // Other capitals and blanks around: no button.  Blanks inside that
    // differ: the button shows.  Done, today's and planned rows offer none.
    EXPECT_EQ(on_today_labels(*d), 1);
    auto buttons = adds(*d);
    ASSERT_EQ(buttons.size(), 2u);

    // "Plan  trip": pressing makes no copy, and it says so.
    QPushButton* plan = buttons[0];
    plan->click();
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"write report", "plan trip"}));
    EXPECT_FALSE(plan->isEnabled());
    EXPECT_EQ(plan->text(), QStringLiteral("On today's list"));

    // "Call mum": a copy, and the row reads Added.
    QPushButton* call = buttons[1];
    call->click();
    EXPECT_EQ(today_titles().back(), "Call mum");
    EXPECT_EQ(call->text(), QStringLiteral("Added"));
    EXPECT_EQ(last_toast(), QString::fromLatin1(ADDED_TO_TODAY));
    EXPECT_EQ(outcome_note(log_->get(earlier[2].id).value_or(json())), "brought forward");
}

TEST_F(TaskLogWindowTest, CopiesReopenAFinishedDayAndOneTitleIsCopiedOnce) {
    put(-1, {"Call the bank", "call  THE bank", "Pay rent"});
    DailyMission finished;
    finished.date = day(0);
    finished.status = "completed";
    finished.tasks = {task("Done one", "completed")};
    store().set_mission(finished);
    settings::done_for_day.set(config_, day(0));
    build();
    const std::vector<json> waiting = [&] {
        std::vector<json> out;
        for (const json& e : log_->entries())
            if (get_str(e, "date") == day(-1)) out.push_back(e);
        return out;
    }();
    ASSERT_EQ(waiting.size(), 3u);
    const std::vector<Task> made = lists_->add_copies_to_today(waiting);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Done one", "Call the bank", "Pay rent"}));
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(settings::done_for_day.get(config_), "");
    // Copies are cut at 300 characters, never inside one.
    std::string wide;
    for (int i = 0; i < 320; ++i) wide += "\u00e9";
    const auto cut = lists_->add_copies_to_today({json{{"id", ""}, {"title", wide}, {"date", day(-3)}}});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut.front().title, wide.substr(0, 600));
}

TEST_F(TaskLogWindowTest, ClearThenUndoPutsBackAndClosingMakesItFinal) {
    put(-1, {"A", "B"});
    put(-3, {"C"}, "completed");
    put(0, {"Today's"});
    build();
    int changed = 0;
    int asked = 0;
    TaskLogOptions o;
    o.on_changed = [&] { ++changed; };
    // The clear's question, answered with its Clear button.
    answer_ = [&](QDialog& d) {
        auto* box = qobject_cast<controls::MessageDialog*>(&d);
        if (!box || box->objectName() != QStringLiteral("taskLogClearBox")) return 0;
        ++asked;
        EXPECT_EQ(box->text(), task_log_dialog::clear_question(3, 2));
        for (QPushButton* b : box->buttons())
            if (b->text() == QString::fromLatin1(task_log_dialog::CLEAR_YES)) b->click();
        return 1;
    };
    {
        auto d = open(o);
        ASSERT_TRUE(d->clear_button()->isEnabled());
        d->clear_button()->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(d->cleared_line()->text(), QStringLiteral("Cleared 3 tasks from before today."));
        EXPECT_FALSE(d->undo_button()->isHidden());
        EXPECT_EQ(d->groups_total(), 1u);
        EXPECT_FALSE(d->clear_button()->isEnabled());

        d->undo_button()->click();
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(d->cleared_line()->text(), QStringLiteral("Put back 3 tasks."));
        EXPECT_TRUE(d->undo_button()->isHidden());
        EXPECT_EQ(d->groups_total(), 3u);
        EXPECT_EQ(log_->size(), 4u);
        // An undo runs once.
        d->undo_clear();
        EXPECT_EQ(changed, 2);

        d->clear_button()->click();
        EXPECT_EQ(d->groups_total(), 1u);
    }
    // Closed: the clear is final, and a new window has no Undo.
    auto again = open(o);
    EXPECT_FALSE(again->has_undo());
    EXPECT_TRUE(again->cleared_line()->parentWidget()->isHidden());
    EXPECT_EQ(again->groups_total(), 1u);
    EXPECT_EQ(log_->size(), 1u);
    // The earlier days' panel went with the log.
    EXPECT_TRUE(log_->unfinished_earlier(day(0)).empty());
}

TEST_F(TaskLogWindowTest, ClearIsOffWhenEveryEntryIsTodaysOrAheadAndPlannedDaysCountAsPlanned) {
    put(0, {"Now"});
    put(1, {"Tomorrow one", "Tomorrow two"});
    build();
    auto d = open();
    EXPECT_FALSE(d->clear_button()->isEnabled());
    ASSERT_EQ(d->day_cards().size(), 2u);
    const auto labels = d->day_cards().front()->findChildren<QLabel*>(QStringLiteral("taskLogCount"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("2 planned"));
    EXPECT_TRUE(adds(*d).empty());

    // Without a log the window says so and can clear nothing.
    TaskLogDialog none(ui_, nullptr);
    EXPECT_EQ(none.summary_label()->text(), QString::fromLatin1(task_log_dialog::SUMMARY_NO_LOG));
    EXPECT_EQ(none.empty_note()->text(), QString::fromLatin1(task_log_dialog::EMPTY_NO_LOG));
    EXPECT_FALSE(none.clear_button()->isEnabled());
}

TEST_F(TaskLogWindowTest, RemovedTasksHideUnlessSwitchedOnAndTheSwitchIsSaved) {
    const auto gone = put(-1, {"Dropped"});
    store().update(day(-1), [](DailyMission& d) { d.tasks.clear(); });
    build();
    auto d = open();
    EXPECT_EQ(d->groups_total(), 0u);
    EXPECT_FALSE(d->empty_note()->isHidden());
    EXPECT_EQ(d->empty_note()->text(), QString::fromLatin1(task_log_dialog::EMPTY_ALL_REMOVED));
    d->show_removed_box()->setChecked(true);
    EXPECT_TRUE(settings::task_log_show_removed.get(config_));
    EXPECT_EQ(d->groups_total(), 1u);
    EXPECT_TRUE(d->empty_note()->isHidden());
    EXPECT_EQ(d->summary_label()->text(),
              QStringLiteral("Every task you have added, day by day, and what became of it. 0 tasks over 0 days, 0 "
                             "done. 1 removed, shown crossed out."));
    // A new window opens with the saved switch.
    auto again = open();
    EXPECT_TRUE(again->show_removed_box()->isChecked());
    EXPECT_EQ(again->groups_total(), 1u);
}

TEST_F(TaskLogWindowTest, TheWindowOpensFromTheTodayPageOverTheStoresLog) {
    put(-1, {"Carry on"});
    build();
    bool seen = false;
    answer_ = [&](QDialog& dialog) {
        auto* log_window = qobject_cast<TaskLogDialog*>(&dialog);
        EXPECT_NE(log_window, nullptr);
        if (!log_window) return 0;
        seen = true;
        EXPECT_EQ(log_window->windowTitle(), QStringLiteral("Task log"));
        const auto buttons = adds(*log_window);
        EXPECT_EQ(buttons.size(), 1u);
        if (!buttons.empty()) buttons.front()->click();
        return 0;
    };
    ASSERT_FALSE(page_->task_log_btn()->isHidden());
    page_->task_log_btn()->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(today_titles(), std::vector<std::string>{"Carry on"});
}

}  // namespace
}  // namespace orvane::gui::day_lists
