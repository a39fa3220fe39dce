#include <stdexcept>

#include "core/log_capture.h"
#include "data/store_fixture.h"

namespace orvane {

// A task log that fails never fails the store: the day is saved and kept,
// and each failure leaves a warning naming the step and the kind of failure,
// never the words the failure carried.
TEST_F(StoreTest, AFailingTaskLogIsLoggedAndTheStoreGoesOn) {
    struct Log : TaskLogObserver {
        int catch_up(const DayMap&) override { throw std::runtime_error("Email Sam the secret plan"); }
        void observe(const DayMap&, int) override { throw std::runtime_error("Email Sam the secret plan"); }
        void note_day_removed(const std::string&, const std::vector<std::string>&) override {
            throw std::runtime_error("Email Sam the secret plan");
        }
    } log;
    test::LogCapture lines;
    DailyMission d;
    d.tasks = {task("Email Sam")};
    store().set_mission(d);
    EXPECT_EQ(store().attach_task_log(&log), 0);
    store().save();
    EXPECT_EQ(restart().today_mission()->tasks.size(), 1u);
    store().attach_task_log(&log);
    EXPECT_TRUE(store().remove_day(today_str()));
    store().attach_task_log(nullptr);

    EXPECT_EQ(lines.warnings("attach_task_log failed (std::runtime_error)"), 1);
    EXPECT_EQ(lines.warnings("observe) failed (std::runtime_error)"), 1);
    EXPECT_EQ(lines.warnings("remove_day failed (std::runtime_error)"), 1);
    EXPECT_FALSE(lines.mentions("secret"));
}

}  // namespace orvane
