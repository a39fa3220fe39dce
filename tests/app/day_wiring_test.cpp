// The start-up's wiring of the day: the reminder due check hands due()
// to the firing side 8 s after the start and then every minute, and the
// window's dispatcher and refresh reach the real day stores.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/cowork.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/time_blocks.h"
#include "calendar_wiring.h"
#include "day_wiring.h"
#include "fakes/test_util.h"
#include "gui/companion/dispatcher.h"
#include "gui/calendar_view/calendar_view.h"
#include "gui/dashboard/dashboard.h"
#include "gui/today/live_overview.h"
#include "gui/today/planned_blocks.h"
#include "gui/today/today_tab.h"
#include "fakes/log_watch.h"

namespace orvane::app {
namespace {

TEST(ReminderDueCheck, HandsWhatIsDueToTheFiringSide) {
    ManualClock clock(1'774'600'000.0);
    ScopedClock use(clock);
    test::TempDir dir;
    ReminderStore store(dir.file("reminders.json"));
    std::vector<std::vector<std::string>> fired;
    ReminderDueCheck check(store, [&](const std::vector<Reminder>& due) {
        std::vector<std::string> ids;
        for (const Reminder& r : due) ids.push_back(r.id);
        fired.push_back(ids);
    });
    check.start();
    EXPECT_TRUE(check.first_timer().isSingleShot());
    EXPECT_EQ(check.first_timer().interval(), 8000);
    EXPECT_EQ(check.minute_timer().interval(), 60000);
    EXPECT_TRUE(check.first_timer().isActive() && check.minute_timer().isActive());

    EXPECT_EQ(check.check(), 0u);  // nothing due: nothing handed over
    const Reminder late = store.add({.content = "came due while closed", .fire_at = clock.now() - 3600});
    store.add({.content = "later", .fire_at = clock.now() + 3600});
    EXPECT_EQ(check.check(), 1u);
    EXPECT_EQ(fired, std::vector<std::vector<std::string>>{{late.id}});
    // The stand-in firing side leaves it waiting, so it fires once the real one exists.
    EXPECT_EQ(store.get(late.id)->status, "pending");
}

TEST(DayWiring, TheDispatcherAndTheRefreshReachTheDayStores) {
    ManualClock clock;
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(8, 0)));
    ScopedClock use(clock);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    MissionStore missions(dir.file("missions.json"));
    ReminderStore reminders(dir.file("reminders.json"));
    CoworkStore cowork(dir.file("cowork.json"));
    LearningStore learning(dir.file("learning.json"));
    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    stores.reminder_store = &reminders;
    stores.cowork_store = &cowork;
    gui::dashboard::Dashboard window(&config, false, stores);
    window.dispatcher().set_mission_store(&missions);
    const auto planned = wire_day(window, DayStores{.config = &config,
                                                    .missions = &missions,
                                                    .reminders = &reminders,
                                                    .cowork = &cowork,
                                                    .learning = &learning});
    EXPECT_EQ(window.dispatcher().reminders(), &reminders);
    EXPECT_EQ(window.dispatcher().cowork(), &cowork);
    EXPECT_EQ(window.dispatcher().learning(), &learning);

    window.dispatcher().apply_ai_changes(
        json::array({{{"action", "set_reminder"}, {"content", "Stretch"}, {"in_minutes", 5}},
                     {{"action", "start_cowork"}, {"intent", "Write"}, {"minutes", 30}}}),
        change_sources::CHAT_CARD);
    EXPECT_EQ(reminders.all().size(), 1u);
    EXPECT_TRUE(cowork.active());

    // The refresh runs the start check: with no monitor the due blocks wait
    // and keep their time.
    set_planned(config, "2026-03-27", json::array({{{"label", "Write"}, {"minutes", 50}}}));
    ASSERT_TRUE(set_start_at(config, "2026-03-27", 9, 0));
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
    window.hooks().refresh_overview(window);
    EXPECT_EQ(start_at(config, "2026-03-27"), "09:00");
    EXPECT_EQ(planned->check(clock.now()), "wait:not_watching");
}

TEST(DayWiring, StartTheseBlocksOnTheCalendarIsTheTodaySidesStart) {
    ManualClock clock;
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(8, 0)));
    ScopedClock use(clock);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    MissionStore missions(dir.file("missions.json"));
    ReminderStore reminders(dir.file("reminders.json"));
    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    stores.reminder_store = &reminders;
    gui::dashboard::PageBuilders pages;
    pages.calendar = make_calendar_tab(CalendarStores{.config = &config, .missions = &missions, .reminders = &reminders});
    gui::dashboard::Dashboard window(&config, false, stores, std::move(pages));
    auto* page = calendar_of(window);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->can_start_blocks());
    const auto planned = wire_day(window, DayStores{.config = &config, .missions = &missions, .reminders = &reminders});
    bind_planned_blocks(window, planned);
    ASSERT_TRUE(page->can_start_blocks());

    // Without a monitor nothing starts: the plan stays on the day and the
    // page says why.
    set_planned(config, "2026-03-27", json::array({{{"label", "Write"}, {"minutes", 50}}}));
    page->start_blocks(QStringLiteral("2026-03-27"));
    EXPECT_EQ(planned_for(config, "2026-03-27").size(), 1u);
    EXPECT_EQ(page->blocks_error(),
              QStringLiteral("They could not be started just now. Blocks run only while Orvane is watching."));
}

TEST(DayWiring, WithATodayPageTheStartCheckIsTheOverviewsSecondStep) {
    ManualClock clock;
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(8, 0)));
    ScopedClock use(clock);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    MissionStore missions(dir.file("missions.json"));
    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    gui::dashboard::PageBuilders pages;
    pages.today = [](gui::dashboard::Dashboard& w) { return gui::today::make_today_tab(w); };
    gui::dashboard::Dashboard window(&config, false, stores, std::move(pages));
    gui::today::LiveOverview* live = gui::today::live_overview_of(window);
    ASSERT_NE(live, nullptr);
    const auto planned = wire_day(window, DayStores{.config = &config, .missions = &missions});
    ASSERT_TRUE(live->start_check && live->start_planned_blocks);

    // The window's refresh is the overview tick, and the tick runs the check.
    set_planned(config, "2026-03-27", json::array({{{"label", "Write"}, {"minutes", 50}}}));
    ASSERT_TRUE(set_start_at(config, "2026-03-27", 9, 0));
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
    test::LogWatch log;
    window.hooks().refresh_overview(window);
    EXPECT_FALSE(log.line_with("planned blocks").empty());
    EXPECT_EQ(start_at(config, "2026-03-27"), "09:00");
}

}  // namespace
}  // namespace orvane::app
