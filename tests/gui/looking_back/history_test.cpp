// The History page over the real mission and co-work stores: the range,
// the day cards and their mark button, the application table and the
// co-working list with its pages.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "data/cowork.h"
#include "gui/day/looking_back/history_page.h"
#include "looking_back_fixture.h"

namespace orvane::gui::looking_back {
namespace {

using test_support::LookingBackTest;

class HistoryPageTest : public LookingBackTest {
protected:
    HistoryPageTest() : cowork_(dir_.file("data/cowork.json")) {}

    std::unique_ptr<HistoryPage> make(std::optional<AppSecondsList> usage = AppSecondsList{}) {
        HistorySources s;
        s.missions = &store();
        s.cowork = &cowork_;
        s.usage = [this, usage](int days) {
            asked_days_.push_back(days);
            return usage;
        };
        auto page = std::make_unique<HistoryPage>(ui_, s);
        widget_.reset(page->make_history_tab(false));
        return page;
    }
    std::vector<QString> texts(QWidget* holder, const char* name) {
        std::vector<QString> out;
        for (QLabel* l : holder->findChildren<QLabel*>(QString::fromLatin1(name))) out.push_back(l->text());
        return out;
    }
    void put_day(int n, const std::string& status, const std::vector<std::string>& task_statuses = {"pending"}) {
        DailyMission d;
        d.date = day(n);
        d.main_goal = "Goal " + std::to_string(n);
        d.status = status;
        for (const auto& st : task_statuses) d.tasks.push_back(task("t", st));
        store().set_mission(d);
    }
    void settle() { QCoreApplication::processEvents(); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CoworkStore cowork_;
    std::unique_ptr<QWidget> widget_;
    std::vector<int> asked_days_;
};

TEST_F(HistoryPageTest, RangeDecidesTheDaysAndAPlanAheadNeverShows) {
    put_day(0, "active", {"completed", "pending"});
    put_day(-3, "completed", {"completed"});
    put_day(1, "active");
    auto page = make();
    EXPECT_EQ(widget_->objectName(), QStringLiteral("historySection"));
    settle();
    EXPECT_EQ(texts(page->day_cards(), "historyDate"), std::vector<QString>{QStringLiteral("Today")});
    EXPECT_EQ(texts(page->day_cards(), "historyStatus"), std::vector<QString>{QStringLiteral("\u25cf In progress")});
    EXPECT_EQ(texts(page->day_cards(), "historyFigures"), std::vector<QString>{QStringLiteral("1/2 tasks")});
    page->range()->setCurrentIndex(1);
    settle();
    EXPECT_EQ(texts(page->day_cards(), "historyDate"),
              (std::vector<QString>{QStringLiteral("Today"), QStringLiteral("Sun, Jan 5")}));
    EXPECT_EQ(asked_days_.back(), 7);
}

TEST_F(HistoryPageTest, AppsMergeUnderOneNameAndTimesAreCutDown) {
    EXPECT_EQ(history_time(59), QStringLiteral("0m"));
    EXPECT_EQ(history_time(3600), QStringLiteral("1h 0m"));
    EXPECT_EQ(history_time(3660), QStringLiteral("1h 1m"));
    const AppSecondsList raw{{"code", 100}, {"Code.exe", 3560}, {"slack", 59}};
    const AppSecondsList merged = merge_by_display_name(raw);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_DOUBLE_EQ(merged[0].second, 3660);
    auto page = make(raw);
    EXPECT_EQ(page->summary()->text(), QStringLiteral("Total screen time: 1h 1m   across 2 apps"));
    ASSERT_EQ(page->table()->rowCount(), 2);
    EXPECT_EQ(page->table()->item(0, 1)->text(), QStringLiteral("1h 1m"));
    EXPECT_FALSE(page->table()->isHidden());
    EXPECT_TRUE(page->table_empty()->isHidden());
    auto none = make(AppSecondsList{});
    EXPECT_TRUE(none->table()->isHidden());
    EXPECT_FALSE(none->table_empty()->isHidden());
}

TEST_F(HistoryPageTest, MarkingALetGoDayAsksThenCompletesIt) {
    put_day(-1, "abandoned");
    put_day(0, "active");
    auto page = make();
    page->range()->setCurrentIndex(1);
    settle();
    EXPECT_EQ(page->day_cards()->findChildren<QPushButton*>(QStringLiteral("historyMark")).size(), 2);
    ui_.confirms = {false};
    page->mark_past_mission_complete(day(-1));
    EXPECT_EQ(store().mission_for(day(-1))->status, "abandoned");
    ui_.confirms = {true, true};
    page->mark_past_mission_complete(day(-1));
    page->mark_past_mission_complete(day(0));
    settle();
    const auto asked = [](const char* name) {
        return "confirm: Mark mission completed | Completed the mission for " + std::string(name) +
               "?\n\nThis marks the whole day's mission as done. [Mark as completed/Cancel]";
    };
    EXPECT_EQ(ui_.boxes, (std::vector<std::string>{asked("Tue, Jan 7"), asked("Tue, Jan 7"), asked("today")}));
    EXPECT_EQ(texts(page->day_cards(), "historyStatus"),
              (std::vector<QString>{QStringLiteral("\u2713 Completed"), QStringLiteral("\u2713 Completed")}));
    EXPECT_TRUE(page->day_cards()->findChildren<QPushButton*>(QStringLiteral("historyMark")).isEmpty());
}

TEST_F(HistoryPageTest, CoworkListPagesBy25) {
    for (int i = 0; i < 25; ++i) cowork_.end(cowork_.start("Session " + std::to_string(i), 25).id, i % 2 == 0);
    auto page = make();
    settle();
    EXPECT_EQ(page->cowork_list()->findChildren<QFrame*>(QStringLiteral("historyCoworkRow")).size(), 25);
    EXPECT_FALSE(page->cowork_list()->findChild<QPushButton*>(QStringLiteral("historyMore")));
    cowork_.end(cowork_.start("One more", 25).id, true);  // session_ended repaints
    settle();
    auto* more = page->cowork_list()->findChild<QPushButton*>(QStringLiteral("historyMore"));
    ASSERT_TRUE(more);
    more->click();
    settle();
    settle();
    EXPECT_EQ(page->cowork_page_count(), 50);
    EXPECT_EQ(page->cowork_list()->findChildren<QFrame*>(QStringLiteral("historyCoworkRow")).size(), 26);
    page->range()->setCurrentIndex(2);
    EXPECT_EQ(page->cowork_page_count(), 50);
}

}  // namespace
}  // namespace orvane::gui::looking_back
