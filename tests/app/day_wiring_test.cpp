// The start-up's wiring of the day: the reminder due check hands due()
// to the firing side 8 s after the start and then every minute, and the
// window's dispatcher and refresh reach the real day stores.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QToolButton>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/cowork.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/time_blocks.h"
#include "calendar_wiring.h"
#include "day_wiring.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/planned_blocks.h"
#include "gui/day/today/today_tab.h"
#include "fakes/log_watch.h"
#include "fakes/placeholder_pages.h"
#include "ai/conversation_store.h"
#include "data/brain_dump_store.h"
#include "data/timers.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/companion_chat/cowork_flow/cowork_flow.h"
#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/companion_chat/cowork_forms/duration_picker.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "gui/day/today/today_page.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "core/settings.h"
#include "oslayer/fake/fake_os.h"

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
    // The check itself retires nothing: that is the firing side's.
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
    test::FakeUiPorts ui;
    gui::dashboard::Dashboard window(ui, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    window.dispatcher().set_mission_store(&missions);
    const auto planned = wire_day(window, DayStores{.config = &config,
                                                    .missions = &missions,
                                                    .reminders = &reminders,
                                                    .cowork = &cowork,
                                                    .learning = &learning});
    EXPECT_EQ(window.dispatcher().reminders(), &reminders);
    EXPECT_EQ(window.dispatcher().cowork(), &cowork);
    EXPECT_EQ(window.dispatcher().learning(), &learning);

    // Without a companion window the session waits in the store and the
    // person is told co-working is not ready.
    window.dispatcher().apply_ai_changes(
        json::array({{{"action", "set_reminder"}, {"content", "Stretch"}, {"in_minutes", 5}},
                     {{"action", "start_cowork"}, {"intent", "Write"}, {"minutes", 30}}}),
        change_sources::CHAT_CARD);
    EXPECT_EQ(reminders.all().size(), 1u);
    EXPECT_TRUE(cowork.active());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].rfind("alert: Co-working not ready | ", 0), 0u) << ui.boxes[0];

    // Five minutes on, the window's firing side shows the reminder (the
    // capsule, the default) and marks it fired.
    auto* firing = gui::reminders::reminder_firing_of(window);
    ASSERT_NE(firing, nullptr);
    clock.advance(5 * 60 + 1);
    fire_due_reminders(window, reminders.due());
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, "Reminder: Stretch");
    EXPECT_EQ(reminders.all().front().status, "fired");

    // The refresh runs the start check: with no monitor the due blocks wait
    // and keep their time.
    set_planned(config, "2026-03-27", json::array({{{"label", "Write"}, {"minutes", 50}}}));
    ASSERT_TRUE(set_start_at(config, "2026-03-27", 9, 0));
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
    window.refresh_overview();
    EXPECT_EQ(start_at(config, "2026-03-27"), "09:00");
    EXPECT_EQ(planned->check(clock.now()), "wait:not_watching");

    // A change the companion made is offered back with an Undo on its
    // toast, which undoes it through the window's stack.
    ui.toasts.clear();
    ui.toast_options.clear();
    int undone = 0;
    window.dispatcher().day_parts().push_undo(QStringLiteral("let go of 2 tasks"), [&undone] { ++undone; },
                                              QStringLiteral("Let go of 2 tasks"));
    ASSERT_FALSE(ui.toasts.empty());
    EXPECT_EQ(ui.toasts.back(), (std::pair<std::string, std::string>{"info", "Let go of 2 tasks"}));
    const gui::surfaces::ToastOptions& offered = ui.toast_options.back();
    EXPECT_EQ(offered.action_label, QStringLiteral("Undo"));
    ASSERT_TRUE(offered.action_callback);
    offered.action_callback();
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(window.undo_manager()->can_undo());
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
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    // The planned blocks are made after the pages, as the start-up makes
    // them: the page asks for them at each press.
    std::shared_ptr<gui::today::PlannedBlocks> planned;
    int asked = 0;
    pages.calendar = make_calendar_tab(CalendarStores{.config = &config,
                                                      .missions = &missions,
                                                      .reminders = &reminders,
                                                      .planned_blocks = [&] {
                                                          ++asked;
                                                          return planned;
                                                      }});
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    auto* page = calendar_of(window);
    ASSERT_NE(page, nullptr);
    planned = wire_day(window, DayStores{.config = &config, .missions = &missions, .reminders = &reminders});
    EXPECT_EQ(asked, 0);

    // Without a monitor nothing starts: the plan stays on the day and the
    // page says why.
    set_planned(config, "2026-03-27", json::array({{{"label", "Write"}, {"minutes", 50}}}));
    page->start_blocks(QStringLiteral("2026-03-27"));
    EXPECT_EQ(asked, 1);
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
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return gui::today::make_today_tab(w); };
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    gui::today::LiveOverview* live = gui::today::live_overview_of(window);
    ASSERT_NE(live, nullptr);
    const auto planned = wire_day(window, DayStores{.config = &config, .missions = &missions});
    ASSERT_TRUE(live->start_check && live->start_planned_blocks);

    // The window's refresh is the overview tick, and the tick runs the check.
    set_planned(config, "2026-03-27", json::array({{{"label", "Write"}, {"minutes", 50}}}));
    ASSERT_TRUE(set_start_at(config, "2026-03-27", 9, 0));
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
    test::LogWatch log;
    window.refresh_overview();
    EXPECT_FALSE(log.line_with("planned blocks").empty());
    EXPECT_EQ(start_at(config, "2026-03-27"), "09:00");
}

TEST(DayWiring, CoworkingAndCalmDownAreReachedFromTheirControls) {
    os::fake::ScopedFakePlatform fp;
    ManualClock clock;
    clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(8, 0)));
    ScopedClock use(clock);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    MissionStore missions(dir.file("missions.json"));
    CoworkStore cowork(dir.file("cowork.json"));
    TimerStore timers(dir.file("timers.json"));
    ai::ConversationStore conversation(dir.file("conversation.json"));
    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    stores.cowork_store = &cowork;
    stores.timer_store = &timers;
    stores.conversation = &conversation;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return gui::today::make_today_tab(w); };
    // The window's ports answer both forms: a 25-minute report, and calm
    // down cancelled.
    int forms = 0, calm_forms = 0;
    orvane::test::FakeUiPorts ui;
    ui.dialog_with = [&](QDialog& d) {
        if (auto* start = qobject_cast<gui::cowork_forms::CoworkStartDialog*>(&d)) {
            ++forms;
            start->intent_input()->setText(QStringLiteral("Write the report"));
            start->duration()->spin_box()->setValue(25);
            return int(QDialog::Accepted);
        }
        if (qobject_cast<gui::cowork_forms::CalmDownDialog*>(&d)) ++calm_forms;
        return int(QDialog::Rejected);
    };
    gui::dashboard::Dashboard window(ui, orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    orvane::test::FakeUiPorts chat_ui;
    gui::chat::ChatWidget chat(chat_ui, config, &conversation);
    window.set_chat_widget(&chat);
    wire_day(window, DayStores{.config = &config, .missions = &missions, .cowork = &cowork});
    auto* flow = gui::cowork_flow::cowork_flow_of(window);
    auto* calm = gui::cowork_flow::calm_down_of(window);
    ASSERT_TRUE(flow && calm);
    flow->seams().lines = [] { return std::shared_ptr<ai::DayLines>(); };

    // The companion's start_cowork puts the window into co-working.
    window.dispatcher().apply_ai_changes(json::array({{{"action", "start_cowork"}, {"intent", "Write"}, {"minutes", 30}}}),
                                         change_sources::CHAT_CARD);
    EXPECT_TRUE(chat.is_cowork_active());
    EXPECT_TRUE(timers.all().empty());  // its session has no mirror
    chat.cowork_end_button()->click();
    EXPECT_FALSE(cowork.active());

    // The header's Co-work pill opens the start path.
    window.header_parts().cowork_main_btn->click();
    EXPECT_EQ(forms, 1);
    ASSERT_TRUE(cowork.active());
    const auto mirror = timers.active_by_preset("cowork");
    ASSERT_TRUE(mirror);

    // The store's timer_updated: a Stop pulled from the phone ends it.
    json pulled = mirror->to_dict();
    pulled["ended_at"] = clock.now();
    pulled["outcome"] = "stopped";
    pulled["updated_at"] = clock.now() + 1;
    ASSERT_TRUE(timers.sync_upsert(pulled));
    EXPECT_FALSE(cowork.active());
    EXPECT_FALSE(chat.is_cowork_active());

    // The header pill's timer_finished rings.
    auto* pill = window.findChild<gui::timer_pill::TimerPill*>();
    ASSERT_NE(pill, nullptr);
    emit pill->timer_finished(json{{"id", "t"}, {"preset", "pomodoro"}, {"label", "Pomodoro"}, {"length_sec", 1500}});
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, QStringLiteral("Pomodoro is done. 25 minutes."));
    EXPECT_EQ(ui.sounds, std::vector<std::string>{"reminder_bell"});

    // The Break button opens calm down.
    auto* today = gui::today::today_page_of(window);
    ASSERT_TRUE(today && today->break_btn());
    today->break_btn()->click();
    EXPECT_EQ(calm_forms, 1);

    // The Settings switches reach the flows, not the plain autosave.
    auto* companion = window.companion_settings();
    ASSERT_NE(companion, nullptr);
    ASSERT_TRUE(companion->window().on_cowork_toggle && companion->window().on_calm_down_toggle);
    window.show();
    companion->window().on_cowork_toggle(false);
    EXPECT_FALSE(window.header_parts().cowork_main_btn->isVisible());
    companion->window().on_calm_down_toggle(false);
    EXPECT_FALSE(today->break_btn()->isVisibleTo(&window));
    EXPECT_FALSE(settings::calm_down_enabled.get(config));
    EXPECT_FALSE(settings::cowork_enabled.get(config));
}

}  // namespace
}  // namespace orvane::app
