// The Clock tab as the start-up builds it: the clock panel with the
// Reminders page as its Reminders sub-tab, and the Reminders page alone
// when the panel cannot be built.
#include <gtest/gtest.h>

#include "clock_wiring.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/calendar_clock/reminders/reminders_page.h"

namespace orvane::app {
namespace {

class ClockTab : public ::testing::Test {
protected:
    std::unique_ptr<gui::dashboard::Dashboard> build(bool fail_panel = false) {
        gui::dashboard::WindowStores stores;
        stores.reminder_store = &reminders;
        stores.timer_store = &timers;
        gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.clock = clock_page(&config, nullptr, &timers, fail_panel);
        return std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    }
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ReminderStore reminders{dir.file("reminders.json")};
    TimerStore timers{dir.file("timers.json")};
};

TEST_F(ClockTab, TheRemindersPageIsTheClockPanelsRemindersSubTab) {
    reminders.add({.content = "water the plants", .fire_at = 2e9});
    auto window = build();
    auto* panel = window->findChild<gui::clock_panel::ClockPanel*>();
    ASSERT_NE(panel, nullptr);
    auto* page = panel->findChild<gui::reminders::RemindersPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cards().size(), 1u);
    ASSERT_TRUE(window->open_clock_tab("reminders"));
    EXPECT_EQ(panel->current_page(), "reminders");
    EXPECT_TRUE(window->open_clock_tab("timers"));
    EXPECT_EQ(panel->current_page(), "timers");
}

TEST_F(ClockTab, WhenThePanelFailsTheRemindersPageStandsAlone) {
    test::LogWatch log;
    auto window = build(true);
    EXPECT_EQ(window->findChild<gui::clock_panel::ClockPanel*>(), nullptr);
    auto* page = window->findChild<gui::reminders::RemindersPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(log.line_with("Clock tab build failed: "), "");
    EXPECT_TRUE(window->open_clock_tab("reminders"));
    EXPECT_FALSE(window->show_clock_page("timers"));
}

}  // namespace
}  // namespace orvane::app
