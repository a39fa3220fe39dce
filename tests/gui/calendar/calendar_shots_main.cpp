// Screenshots of the Calendar page, a week and a month, and of its day
// panel on a day to come, today, a day gone by and with a task's rename row
// open, then the two panels stacked on a narrow page; on a private X
// display with openbox, in the application's own stylesheet, with the clock
// held still on Wednesday, December 16 2026.
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/calendar_view/calendar_view.h"
#include "gui/controls/responsive_row.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

const QDate kShotToday(2026, 12, 16);

std::string shot_iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

double shot_epoch(const QDate& d, int h, int m) {
    return static_cast<double>(QDateTime(d, QTime(h, m)).toMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", "Europe/Berlin", 1);
    test::PrivateHome home("calendar-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1500x1300x24", "calendar")) return 77;

    ManualClock clock(shot_epoch(kShotToday, 10, 20));
    ScopedClock scoped(clock);

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    const std::string root = home.path().toStdString();
    ConfigManager config(root + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    MissionStore missions(root + "/data/missions.json");
    GoalStore goals(root + "/data/goals.json");
    RhythmStore rhythm(root + "/data/rhythm.json");
    ReminderStore reminders(root + "/data/reminders.json");
    const std::string today = shot_iso(kShotToday);

    // Yesterday and the day before, as they went.
    for (int back = 1; back <= 2; ++back) {
        DailyMission day;
        day.date = shot_iso(kShotToday.addDays(-back));
        day.main_goal = back == 1 ? "Send the grant draft" : "Clear the inbox";
        day.status = "completed";
        for (const auto& [title, status] : std::vector<std::pair<std::string, std::string>>{
                 {"Outline the budget section", "completed"}, {"Ask Maya for the figures", "completed"},
                 {"Proofread the cover letter", "pending"}}) {
            Task t;
            t.title = title;
            t.status = status;
            t.mission_date = day.date;
            day.tasks.push_back(t);
        }
        missions.set_mission(day);
    }
    // Today.
    {
        DailyMission day;
        day.date = today;
        day.main_goal = "Finish the quarterly review";
        day.status = "active";
        for (const auto& [title, status] : std::vector<std::pair<std::string, std::string>>{
                 {"Pull the numbers from the dashboard", "completed"}, {"Write the summary", "pending"},
                 {"Book the review meeting", "pending"}}) {
            Task t;
            t.title = title;
            t.status = status;
            t.mission_date = today;
            day.tasks.push_back(t);
        }
        missions.set_mission(day);
    }
    // Days ahead.
    const QDate tomorrow = kShotToday.addDays(1), friday = kShotToday.addDays(2);
    set_plan_mission(missions, shot_iso(tomorrow), "Write the outline of the talk", today);
    for (const char* t : {"Draft intro", "Collect three examples", "Pick a title"})
        add_plan_task(missions, shot_iso(tomorrow), t, {}, today);
    for (int i = 1; i <= 9; ++i)
        add_plan_task(missions, shot_iso(friday), "Small errand " + std::to_string(i), {}, today);
    reminders.add({.content = "Call the dentist", .fire_at = shot_epoch(friday, 9, 30)});
    reminders.add({.content = "Water the plants", .fire_at = shot_epoch(kShotToday.addDays(4), 18, 0)});
    config.set({"clock", "alarms"},
               json::array({{{"id", "a1"}, {"label", "Stretch"}, {"hh", 7}, {"mm", 30}, {"repeat", true},
                             {"enabled", true}, {"last_fired", ""}},
                            {{"id", "a2"}, {"label", "Train to Leipzig"}, {"hh", 6}, {"mm", 45}, {"repeat", false},
                             {"enabled", true}, {"last_fired", ""}, {"on", shot_iso(kShotToday.addDays(3))}}}));

    gui::calendar_view::CalendarOptions o;
    o.mission_store = &missions;
    o.goal_store = &goals;
    o.config = &config;
    o.rhythm_store = &rhythm;
    o.reminder_store = &reminders;
    o.on_open_today = [] {};
    o.on_open_clock = [](const QString&) {};
    o.on_open_rules = [](const QString&) {};
    o.on_add_today_task = [](const QString&) { return true; };
    o.claude_state = [] { return QStringLiteral("connect"); };
    o.on_connect_claude = [] {};
    o.today_fn = [] { return kShotToday; };
    o.now_fn = [] { return QDateTime(kShotToday, QTime(10, 20)); };
    gui::calendar_view::CalendarPage page(o);
    page.resize(1280, 1200);
    page.move(20, 20);
    page.show();
    settle(500);

    const auto whole = [&](const QString& name) {
        page.refresh();
        settle(400);
        save_window(&page, name);
    };
    const auto panel = [&](const QString& name) {
        page.refresh();
        settle(400);
        QWidget* p = page.day_panel();
        page.scroll_area()->ensureWidgetVisible(p, 0, 0);
        settle(300);
        save_area(QRect(p->mapToGlobal(QPoint(0, 0)), p->size()).adjusted(-6, -6, 6, 6), name);
    };

    whole(QStringLiteral("calendar-week"));
    page.set_mode(QStringLiteral("month"));
    whole(QStringLiteral("calendar-month"));
    page.set_mode(QStringLiteral("week"));

    page.select(tomorrow);
    panel(QStringLiteral("calendar-day-future"));
    page.select(kShotToday);
    panel(QStringLiteral("calendar-day-today"));
    page.select(kShotToday.addDays(-1));
    panel(QStringLiteral("calendar-day-past"));

    page.select(tomorrow);
    const auto plan = missions.mission_for(shot_iso(tomorrow));
    if (plan && !plan->tasks.empty()) page.open_rename(QString::fromStdString(shot_iso(tomorrow)), plan->tasks[0].id);
    if (page.rename_field()) page.rename_field()->setText(QStringLiteral("Draft the intro and the hook"));
    panel(QStringLiteral("calendar-rename"));
    page.close_rename();

    page.resize(560, 1400);
    settle(400);
    page.refresh();
    settle(400);
    QWidget* row = page.panels_row();
    page.scroll_area()->ensureWidgetVisible(row, 0, 0);
    settle(300);
    save_area(QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).adjusted(-6, -6, 6, 6).intersected(
                  QRect(page.mapToGlobal(QPoint(0, 0)), page.size())),
              QStringLiteral("calendar-narrow"));
    return finish("calendar");
}
