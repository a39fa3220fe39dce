// The month view offscreen: its title and subtitle, clicks and keys.
#include "gui/notes/capture/month_grid.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "data/brain_dump_store.h"

namespace orvane::gui::capture {
namespace {

BrainDumpItem made_on(const QDate& d) {
    BrainDumpItem c;
    c.created_at = static_cast<double>(QDateTime(d, QTime(10, 0), Qt::LocalTime).toSecsSinceEpoch());
    return c;
}

bool key(MonthGrid& grid, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &press);
    return press.isAccepted();
}

QDate emitted(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<QDate>(); }

// The clock at noon of a local day: the grid opens on its month.
struct Today {
    explicit Today(const QDate& day) { clock.set_local(QDateTime(day, QTime(12, 0))); }
    ManualClock clock;
    ScopedClock scoped{clock};
};

TEST(MonthGrid, HeaderCountsTheMonthAndCellsTheirDays) {
    const Today today(QDate(2026, 8, 12));
    MonthGrid grid({made_on(QDate(2026, 8, 3)), made_on(QDate(2026, 8, 3)), made_on(QDate(2026, 7, 27))}, nullptr);
    EXPECT_EQ(grid.title_label()->text(), QStringLiteral("August 2026"));
    EXPECT_EQ(grid.subtitle_label()->text(), QStringLiteral("2 captures"));
    ASSERT_EQ(grid.cells().size(), 42u);
    EXPECT_EQ(grid.cells().front()->day(), QDate(2026, 7, 26));
    DayCell* lead = grid.cell_for(QDate(2026, 7, 27));
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->badge_label()->text(), QStringLiteral("1"));
    EXPECT_EQ(lead->toolTip(), QStringLiteral("Jul 27, 1 capture, in another month"));
    EXPECT_EQ(grid.cell_for(QDate(2026, 8, 3))->toolTip(), QStringLiteral("Aug 3, 2 captures"));
    EXPECT_EQ(grid.cell_for(QDate(2026, 8, 4))->toolTip(), QStringLiteral("Aug 4, no captures"));
    EXPECT_TRUE(grid.cell_for(QDate(2026, 8, 4))->badge_label()->text().isEmpty());

    grid.show_next_month();
    EXPECT_EQ(grid.subtitle_label()->text(), QStringLiteral("nothing captured"));
    grid.set_items({made_on(QDate(2026, 9, 6))});
    EXPECT_EQ(grid.subtitle_label()->text(), QStringLiteral("1 capture"));
    grid.show_month(2026, 12);
    QSignalSpy months(&grid, &MonthGrid::month_changed);
    grid.show_next_month();
    EXPECT_EQ(grid.title_label()->text(), QStringLiteral("January 2027"));
    ASSERT_EQ(months.count(), 1);
    EXPECT_EQ(months.at(0).at(0).toInt(), 2027);
}

TEST(MonthGrid, ClicksChooseFollowIntoTheirMonthAndClearAgain) {
    const Today today(QDate(2026, 8, 12));
    MonthGrid grid(nullptr);
    QSignalSpy chosen(&grid, &MonthGrid::day_selected);
    QSignalSpy months(&grid, &MonthGrid::month_changed);
    DayCell* first = grid.cells().front();
    ASSERT_EQ(first->day(), QDate(2026, 7, 26));
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(grid.selected(), QDate(2026, 7, 26));
    EXPECT_EQ(grid.title_label()->text(), QStringLiteral("July 2026"));
    EXPECT_EQ(months.count(), 1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(emitted(chosen, 0), QDate(2026, 7, 26));

    // The chosen day clicked again clears the choice.
    QTest::mouseClick(grid.cell_for(QDate(2026, 7, 26)), Qt::LeftButton);
    EXPECT_FALSE(grid.selected().isValid());
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_FALSE(emitted(chosen, 1).isValid());
}

TEST(MonthGrid, KeysMoveWithoutAnnouncingUntilEnter) {
    const Today today(QDate(2026, 12, 10));
    MonthGrid grid(nullptr);
    QSignalSpy chosen(&grid, &MonthGrid::day_selected);
    grid.set_selected(QDate(2026, 12, 31));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(key(grid, Qt::Key_Right));
    EXPECT_EQ(grid.selected(), QDate(2027, 1, 1));
    EXPECT_EQ(grid.title_label()->text(), QStringLiteral("January 2027"));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(key(grid, Qt::Key_Return));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(emitted(chosen, 0), QDate(2027, 1, 1));
    key(grid, Qt::Key_Up);
    EXPECT_EQ(grid.selected(), QDate(2026, 12, 25));
    key(grid, Qt::Key_Left);
    key(grid, Qt::Key_Down);
    EXPECT_EQ(grid.selected(), QDate(2026, 12, 31));
    key(grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.title_label()->text(), QStringLiteral("January 2027"));
    key(grid, Qt::Key_PageUp);
    key(grid, Qt::Key_PageUp);
    EXPECT_EQ(grid.title_label()->text(), QStringLiteral("November 2026"));
    EXPECT_EQ(grid.selected(), QDate(2026, 12, 31));  // the choice survives paging

    // Escape clears a choice and says so; without one it is not the grid's.
    EXPECT_TRUE(key(grid, Qt::Key_Escape));
    EXPECT_FALSE(grid.selected().isValid());
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_FALSE(emitted(chosen, 1).isValid());
    EXPECT_FALSE(key(grid, Qt::Key_Escape));
    EXPECT_EQ(chosen.count(), 2);

    // With nothing chosen, a move starts from the 1st of a month without
    // today, or from today.
    key(grid, Qt::Key_Right);
    EXPECT_EQ(grid.selected(), QDate(2026, 11, 2));
    grid.set_selected(QDate());
    grid.show_month(2026, 12);
    key(grid, Qt::Key_Left);
    EXPECT_EQ(grid.selected(), QDate(2026, 12, 9));
}

}  // namespace
}  // namespace orvane::gui::capture
