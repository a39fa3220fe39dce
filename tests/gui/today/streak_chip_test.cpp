// The streak chip over the real mission store: finished days in a row
// ending yesterday, what counts as finished, the 60-day walk, and the chip
// shown from three days with a fresh pulse each time it comes back.
#include <gtest/gtest.h>

#include <QDate>

#include "core/clock.h"
#include "data/store_fixture.h"
#include "gui/day/streak_chip/streak_chip.h"
#include "gui/theme/motion.h"

namespace orvane::gui::streak_chip {
namespace {

class StreakTest : public StoreTest {
public:
    // Today in the fixture is 2025-01-08.
    void put_day(int days_ago, const std::string& status, std::vector<Task> tasks = {}) {
        DailyMission d;
        d.date = QDate(2025, 1, 8).addDays(-days_ago).toString(Qt::ISODate).toStdString();
        d.main_goal = "Write";
        d.status = status;
        d.tasks = std::move(tasks);
        store().set_mission(d);
    }
    void finished_days(int from, int to) {
        for (int i = from; i <= to; ++i) put_day(i, "completed");
    }
};

TEST_F(StreakTest, CountsFinishedDaysEndingYesterday) {
    struct Case {
        const char* name;
        std::function<void(StreakTest&)> make;
        int days;
    };
    const Case cases[] = {
        {"three finished days", [](StreakTest& t) { t.finished_days(1, 3); }, 3},
        {"today finished, yesterday not",
         [](StreakTest& t) {
             t.put_day(0, "completed");
             t.put_day(1, "active", {StoreTest::task("open")});
             t.finished_days(2, 5);
         },
         0},
        {"a day with no record stops the walk",
         [](StreakTest& t) {
             t.finished_days(1, 2);
             t.finished_days(4, 9);
         },
         2},
        {"done with open tasks counts, active without tasks does not",
         [](StreakTest& t) {
             t.put_day(1, "DONE", {StoreTest::task("left open")});
             t.put_day(2, "active", {StoreTest::task("a", "completed"), StoreTest::task("b", "done")});
             t.put_day(3, "active");
             t.finished_days(4, 6);
         },
         2},
        {"the walk stops at 60", [](StreakTest& t) { t.finished_days(1, 75); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const DailyMission& d : store().all_missions()) store().remove_day(d.date);
        c.make(*this);
        EXPECT_EQ(compute_streak(store()), c.days);
    }
}

TEST_F(StreakTest, ChipShowsFromThreeDaysAndBreathesOnlyWhenTheStreakAppears) {
    QWidget host;
    auto* chip = new StreakChip(&host);
    host.show();
    finished_days(1, 3);
    chip->update_from_store(store());
    EXPECT_FALSE(chip->isHidden());
    EXPECT_EQ(chip->text(), QStringLiteral("3 days running"));
    // A streak from before the start rests on its steady glow.
    ASSERT_TRUE(chip->pulse());
    EXPECT_FALSE(chip->pulse()->running());

    finished_days(4, 75);
    chip->update_from_store(store());
    EXPECT_EQ(chip->text(), QStringLiteral("60 days running"));

    // 4 -> 2: the chip goes and its pulse stops.
    for (const DailyMission& d : store().all_missions()) store().remove_day(d.date);
    finished_days(1, 4);
    chip->update_from_store(store());
    chip->pulse()->set_elapsed(900);
    put_day(3, "active", {task("open")});
    chip->update_from_store(store());
    EXPECT_TRUE(chip->isHidden());
    EXPECT_FALSE(chip->pulse()->running());

    // Back to 3: shown again, breathing from the start.
    put_day(3, "completed");
    chip->update_from_store(store());
    EXPECT_FALSE(chip->isHidden());
    EXPECT_TRUE(chip->pulse()->running());
    EXPECT_EQ(chip->pulse()->elapsed(), 0);

    // A hidden window wakes nothing, and shown again it is steady at once.
    host.hide();
    EXPECT_FALSE(chip->pulse()->running());
    host.show();
    EXPECT_FALSE(chip->isHidden());
    EXPECT_FALSE(chip->pulse()->running());
}

}  // namespace
}  // namespace orvane::gui::streak_chip
