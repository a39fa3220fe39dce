// The Calendar inside the main window: clearing a day ahead is undone and
// redone through the window's own undo stack.
#include "core/defaults.h"
#include "gui/calendar/calendar_fixture.h"
#include "gui/dashboard/dashboard.h"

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
    dashboard::PageBuilders pages;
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
    dashboard::Dashboard window(&window_config, false, dashboard::WindowStores{}, std::move(pages));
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

}  // namespace
}  // namespace orvane::gui
