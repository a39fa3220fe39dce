// The Calendar inside the main window: clearing a day ahead, removing a
// reminder or an alarm and deleting a goal are undone and redone through
// the window's own undo stack.
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/placeholder_pages.h"
#include "core/defaults.h"
#include "gui/calendar/calendar_fixture.h"
#include "gui/window/dashboard/dashboard.h"

namespace orvane::gui {
namespace {

using namespace calendar_testing;
using calendar_view::CalendarOptions;
using calendar_view::CalendarPage;

// ------------------------------------------------------------------ undo through the window

TEST_F(CalendarTest, ClearThisDayUndoAndRedoThroughTheWindow) {
    plan(kFriday, "Big day", {"First", "Second"});
    const auto before = missions.mission_for(calendar_iso(kFriday));
    ASSERT_TRUE(before.has_value());
    QStringList toasts;
    dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.calendar = [&](dashboard::Dashboard& w) -> QWidget* {
        CalendarOptions o = options();
        o.push_undo = [&w, &toasts](const QString& label, std::function<void()> undo, std::function<void()> redo,
                                    const QString& toast) {
            toasts << toast;
            w.push_undo(label, std::move(undo), std::move(redo), toast);
        };
        return new CalendarPage(std::move(o));
    };
    ConfigManager window_config(dir.file("window.json"), default_config());
    dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &window_config, false, dashboard::WindowStores{}, std::move(pages));
    auto* page = window.findChild<CalendarPage*>();
    ASSERT_NE(page, nullptr);
    window.switch_to_tab(QStringLiteral("Calendar"));
    window.show();
    settle();
    page->select(kFriday);
    page->mission_edit()->setText(QStringLiteral("half typed, dropped"));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Clear this day")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(missions.mission_for(calendar_iso(kFriday)).has_value());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Day cleared \u00b7 Ctrl+Z to undo")});

    window.dashboard_undo();
    settle();
    const auto back = missions.mission_for(calendar_iso(kFriday));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->main_goal, "Big day");
    ASSERT_EQ(back->tasks.size(), 2u);
    EXPECT_EQ(back->tasks[0].id, before->tasks[0].id);
    EXPECT_EQ(back->tasks[1].id, before->tasks[1].id);
    EXPECT_EQ(back->id, before->id);

    window.dashboard_redo();
    settle();
    EXPECT_FALSE(missions.mission_for(calendar_iso(kFriday)).has_value());
    window.hide();
}

// The page inside a main window whose undo it uses; every toast is kept.
struct CalendarInWindow {
    QStringList toasts;
    ConfigManager window_config;
    std::unique_ptr<dashboard::Dashboard> window;
    CalendarPage* page = nullptr;

    CalendarInWindow(CalendarTest& t, CalendarOptions o)
        : window_config(t.dir.file("window.json"), default_config()) {
        dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.calendar = [this, o](dashboard::Dashboard& w) -> QWidget* {
            CalendarOptions with_undo = o;
            with_undo.push_undo = [&w, this](const QString& label, std::function<void()> undo,
                                             std::function<void()> redo, const QString& toast) {
                toasts << toast;
                w.push_undo(label, std::move(undo), std::move(redo), toast);
            };
            return new CalendarPage(std::move(with_undo));
        };
        window = std::make_unique<dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &window_config, false, dashboard::WindowStores{}, std::move(pages));
        page = window->findChild<CalendarPage*>();
        window->switch_to_tab(QStringLiteral("Calendar"));
        window->show();
        CalendarTest::settle();
    }
    ~CalendarInWindow() {
        window->hide();
        CalendarTest::settle();
    }
};

TEST_F(CalendarTest, RemovedRemindersAndAlarmsComeBackThroughTheWindow) {
    ConfigManager engine_config(dir.file("engine.json"), json::object());
    ClockEngine engine(&engine_config);
    engine_getter = [&engine] { return &engine; };
    const Reminder r = reminders.add(
        {.content = "Call the bank", .fire_at = test::local_epoch(2026, 12, 17, 10, 0)});
    const json alarm = engine.add_alarm("Train", 7, 5, false, DEFAULT_ALARM_TONE, 0, calendar_iso(kTomorrow));
    CalendarInWindow in(*this, options());
    ASSERT_NE(in.page, nullptr);
    in.page->select(kTomorrow);

    in.page->remove_timed(QStringLiteral("reminder"), QString::fromStdString(r.id));
    settle();
    EXPECT_FALSE(reminders.get(r.id).has_value());
    in.window->dashboard_undo();
    settle();
    const auto back = reminders.get(r.id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->status, r.status);
    EXPECT_DOUBLE_EQ(back->fire_at, r.fire_at);
    EXPECT_EQ(back->content, "Call the bank");
    in.window->dashboard_redo();
    settle();
    EXPECT_FALSE(reminders.get(r.id).has_value());

    const std::string alarm_id = alarm["id"].get<std::string>();
    in.page->remove_timed(QStringLiteral("alarm"), QString::fromStdString(alarm_id));
    settle();
    EXPECT_TRUE(engine.alarms().empty());
    in.window->dashboard_undo();
    settle();
    ASSERT_EQ(engine.alarms().size(), 1u);
    EXPECT_EQ(engine.alarms()[0]["id"], alarm["id"]);
    EXPECT_EQ(engine.alarms()[0]["label"], "Train");
    EXPECT_EQ(engine.alarms()[0]["on"], calendar_iso(kTomorrow));
    in.window->dashboard_redo();
    settle();
    EXPECT_TRUE(engine.alarms().empty());
    EXPECT_EQ(in.toasts, (QStringList{QStringLiteral("Reminder deleted \u00b7 Ctrl+Z to undo"),
                                      QStringLiteral("Alarm removed \u00b7 Ctrl+Z to undo")}));
}

TEST_F(CalendarTest, ADeletedGoalComesBackWithItsStepsThroughTheWindow) {
    const Goal top = goals.add("Ship v2");
    NewGoal step;
    step.parent_id = top.id;
    step.horizon = "day";
    step.target_date = calendar_iso(kTomorrow);
    const Goal a = goals.add("Write notes", step);
    const Goal b = goals.add("Record demo", step);
    int changed = 0;
    CalendarOptions o = options();
    o.on_goal_changed = [&changed] { ++changed; };
    CalendarInWindow in(*this, o);
    ASSERT_NE(in.page, nullptr);

    in.page->delete_goal(top.id);
    settle();
    EXPECT_TRUE(goals.goals().empty());
    EXPECT_EQ(in.toasts, QStringList{QStringLiteral("Goal deleted \u00b7 Ctrl+Z to undo")});
    EXPECT_EQ(changed, 1);
    in.window->dashboard_undo();
    settle();
    const auto all = goals.goals();
    ASSERT_EQ(all.size(), 3u);
    for (const Goal& g : {top, a, b}) {
        const auto found = goals.get(g.id);
        ASSERT_TRUE(found.has_value()) << g.title;
        EXPECT_EQ(found->title, g.title);
        EXPECT_EQ(found->parent_id, g.parent_id);
    }
    EXPECT_TRUE(goals.tombstones().empty()) << "the deletion marks go with the undo";
    EXPECT_EQ(changed, 2);
    in.window->dashboard_redo();
    settle();
    EXPECT_TRUE(goals.goals().empty());
    EXPECT_EQ(changed, 3);
}

}  // namespace
}  // namespace orvane::gui
