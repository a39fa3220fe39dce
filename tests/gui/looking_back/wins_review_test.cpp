// The wins window, the weekly review's figures and cards, and the window's
// openers, over the real stores.
#include <QLineEdit>
#include <QPushButton>

#include "gui/day/looking_back/looking_back_text.h"
#include "gui/day/looking_back/weekly_review_dialog.h"
#include "gui/day/looking_back/wins_dialog.h"
#include "looking_back_fixture.h"

namespace orvane::gui::looking_back {
namespace {

using test_support::LookingBackTest;

class WinsWindowTest : public LookingBackTest {};

std::vector<QString> texts(const std::vector<QLabel*>& labels) {
    std::vector<QString> out;
    for (QLabel* l : labels) out.push_back(l->text());
    return out;
}

TEST_F(WinsWindowTest, BlanksAddNothingAndLongWinsKeep300) {
    WinsDialog dlg(&wins_, &store());
    dlg.input()->setText(QStringLiteral("    "));
    dlg.add_win();
    EXPECT_EQ(wins_.count(), 0u);
    EXPECT_TRUE(dlg.showing_empty());
    dlg.input()->setText(QString(400, QLatin1Char('w')));
    dlg.add_button()->click();
    ASSERT_EQ(wins_.count(), 1u);
    EXPECT_EQ(wins_.all()[0].text.size(), 300u);
    EXPECT_EQ(wins_.all()[0].source, "manual");
    EXPECT_TRUE(dlg.input()->text().isEmpty());
    ASSERT_EQ(dlg.win_texts().size(), 1u);
    EXPECT_EQ(dlg.win_texts()[0]->text().size(), 300);
}

TEST_F(WinsWindowTest, QuickPicksComeFromCompletedTasksOnly) {
    std::vector<Task> tasks;
    for (int i = 0; i < 10; ++i) tasks.push_back(task("Task " + std::to_string(i), "completed"));
    tasks[0].title = std::string(60, 'L');
    tasks.push_back(task("Old style", "done"));
    put_today(tasks);
    WinsDialog dlg(&wins_, &store());
    ASSERT_EQ(dlg.chips().size(), 8u);
    EXPECT_EQ(dlg.chips()[0]->text(), QStringLiteral("\u2713 ") + QString(42, QLatin1Char('L')));
    for (QPushButton* chip : dlg.chips()) EXPECT_FALSE(chip->text().contains(QStringLiteral("Old style")));
    dlg.chips()[0]->click();
    EXPECT_EQ(dlg.input()->text(), QString(60, QLatin1Char('L')));
    EXPECT_EQ(wins_.count(), 0u);  // a chip alone adds nothing
}

TEST_F(WinsWindowTest, TimelineGroupsByDayNewestFirstWithin120Days) {
    wins_.add("Older", "manual", day(-119));
    wins_.add("Too old", "manual", day(-120));
    wins_.add("Yesterday's", "manual", day(-1));
    wins_.add("First today");
    clk_.advance(60);
    wins_.add("Second today");
    WinsDialog dlg(&wins_, nullptr);
    EXPECT_EQ(texts(dlg.day_labels()),
              (std::vector<QString>{QStringLiteral("TODAY"), QStringLiteral("YESTERDAY"), QStringLiteral("WED, SEP 11")}));
    EXPECT_EQ(texts(dlg.win_texts()), (std::vector<QString>{QStringLiteral("Second today"),
                                                            QStringLiteral("First today"),
                                                            QStringLiteral("Yesterday's"), QStringLiteral("Older")}));
}

TEST_F(WinsWindowTest, RemovingTheLastWinShowsTheEmptyState) {
    const auto w = wins_.add("Only one");
    WinsDialog dlg(&wins_, nullptr);
    EXPECT_FALSE(dlg.showing_empty());
    dlg.remove_win(QString::fromStdString(w->id));
    EXPECT_EQ(wins_.count(), 0u);
    EXPECT_TRUE(dlg.showing_empty());
}

TEST_F(WinsWindowTest, OpenerWithoutAStoreSaysSo) {
    build(false);
    lb_->open_wins();
    EXPECT_EQ(last_toast(), QString::fromLatin1(kWinsNotAvailable));
    EXPECT_TRUE(dialogs_.empty());
}

class ReviewTest : public LookingBackTest {
protected:
    void put_day(int n, const std::string& goal, const std::string& status, double focus = 0, bool no_goal = false) {
        DailyMission d;
        d.date = day(n);
        d.main_goal = goal;
        d.status = status;
        d.no_goal_day = no_goal;
        if (status != "completed") d.tasks = {task("open one")};
        store().set_mission(d);
        if (focus > 0) {
            // Minutes for an earlier day arrive as that day's counters.
            const QDateTime at(QDate::fromString(QString::fromStdString(day(n)), Qt::ISODate), QTime(12, 0));
            clk_.set_local(at);
            store().add_minutes("focused", focus);
            clk_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0)));
        }
    }
};

TEST_F(ReviewTest, DaysWithoutAMissionCountNothing) {
    put_day(-1, "", "active", 30, true);
    put_day(-2, "", "active", 0, true);
    WeeklyReviewDialog dlg(&store());
    EXPECT_EQ(dlg.figures().missions, QStringLiteral("0/0"));
    EXPECT_EQ(dlg.figures().rate, QStringLiteral("0%"));
    EXPECT_EQ(dlg.figures().focused, QStringLiteral("30m"));
    ASSERT_EQ(dlg.cards().size(), 2u);
    EXPECT_EQ(dlg.cards()[0].goal, QStringLiteral("Worked without a mission"));
    EXPECT_EQ(dlg.cards()[0].date, QStringLiteral("Tue, Jan 7"));
}

TEST_F(ReviewTest, FiguresAndCards) {
    put_day(0, "Ship", "completed", 125);
    put_day(-1, std::string(161, 'g'), "completed", 120);
    put_day(-2, "Three", "completed");
    put_day(-3, "Four", "abandoned");
    put_day(-4, "Five", "active", 45);
    WeeklyReviewDialog dlg(&store());
    EXPECT_EQ(dlg.figures().missions, QStringLiteral("3/5"));
    EXPECT_EQ(dlg.figures().rate, QStringLiteral("60%"));
    EXPECT_EQ(dlg.figures().focused, QStringLiteral("4h 50m"));
    ASSERT_EQ(dlg.cards().size(), 5u);
    EXPECT_EQ(dlg.cards()[0].date, QStringLiteral("Today"));
    EXPECT_EQ(dlg.cards()[0].focus, QStringLiteral("2h 5m focused"));
    EXPECT_EQ(dlg.cards()[1].focus, QStringLiteral("2h focused"));
    EXPECT_EQ(dlg.cards()[1].goal, QString(160, QLatin1Char('g')) + QStringLiteral("\u2026"));
    EXPECT_EQ(dlg.cards()[3].status, QStringLiteral("Let go"));
    EXPECT_EQ(dlg.cards()[4].status, QStringLiteral("Unfinished"));
    EXPECT_EQ(dlg.cards()[4].focus, QStringLiteral("45m focused"));
}

TEST(ReviewFigures, RoundingBestDayAndStreak) {
    const auto entry = [](const std::string& date, double focus) {
        HistoryEntry e;
        e.date = date;
        e.mission.date = date;
        e.mission.main_goal = "g";
        e.stats.focused_minutes = focus;
        return e;
    };
    EXPECT_EQ(round_minutes(59.5), 60);
    EXPECT_EQ(round_minutes(60.5), 60);
    EXPECT_EQ(round_minutes(0.4), 0);
    // Newest first: the newer of two equal days is best.
    WeekFigures f = week_figures({entry("2025-01-07", 50), entry("2025-01-06", 50)}, 0);
    EXPECT_EQ(f.last, QStringLiteral("Tue, Jan 7"));
    EXPECT_FALSE(f.streak);
    EXPECT_EQ(week_figures({entry("2025-01-07", 0)}, 0).last, QStringLiteral("\u2014"));
    f = week_figures({entry("2025-01-07", 0)}, 4);
    EXPECT_TRUE(f.streak);
    EXPECT_EQ(f.last, QStringLiteral("4"));
    EXPECT_EQ(duration_text(125), QStringLiteral("2h 5m"));
    EXPECT_EQ(duration_text(120), QStringLiteral("2h"));
    EXPECT_EQ(duration_text(0), QStringLiteral("0m"));
}

TEST_F(ReviewTest, AnEmptyWeekShowsTheNoteAndTheOpenerNeedsAStore) {
    WeeklyReviewDialog dlg(&store());
    EXPECT_TRUE(dlg.empty_week());
    build();
    lb_->open_weekly_review();
    EXPECT_EQ(count(QStringLiteral("Weekly review")), 1);
}

}  // namespace
}  // namespace orvane::gui::looking_back
