// Screenshots of the Calendar page, a week and a month, and of its day
// panel on a day to come, today, a day gone by and with a task's rename row
// open; its reminder form as typed and as refused, time blocks planned and
// running, the start-time form; the goals panel with its edit and step
// forms; then the two panels stacked on a narrow page.  On a private X
// display with openbox, in the application's own stylesheet, with the clock
// held still on Wednesday, December 16 2026.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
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
#include "data/time_blocks.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/toolkit/controls/responsive_row.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"
#include "monitor/window_monitor.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

const QDate kShotToday(2026, 12, 16);

// The running plan as the monitor tells it.
struct ShotBlocksMonitor : monitor::WindowMonitor {
    json time_blocks_status() const override {
        return json{{"active", true}, {"label", "Email and messages"}, {"index", 2}, {"count", 3}, {"remaining_min", 12.0}};
    }
};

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
    reminders.add({.content = "Send the invoice to Harbour & Co", .fire_at = shot_epoch(kShotToday, 15, 0)});
    reminders.add({.content = "Stand-up notes", .fire_at = shot_epoch(kShotToday, 9, 0), .repeat = "days:mon,tue,wed,thu,fri"});
    config.set({"clock", "alarms"},
               json::array({{{"id", "a1"}, {"label", "Stretch"}, {"hh", 7}, {"mm", 30}, {"repeat", true},
                             {"enabled", true}, {"last_fired", ""}},
                            {{"id", "a2"}, {"label", "Train to Leipzig"}, {"hh", 6}, {"mm", 45}, {"repeat", false},
                             {"enabled", true}, {"last_fired", ""}, {"on", shot_iso(kShotToday.addDays(3))}},
                            {{"id", "a3"}, {"label", "Leave for the station"}, {"hh", 17}, {"mm", 30}, {"repeat", false},
                             {"enabled", true}, {"last_fired", ""}, {"on", today}}}));
    // Blocks planned for today and for tomorrow, tomorrow's with a start time.
    for (const auto& [label, minutes] : std::vector<std::pair<const char*, int>>{
             {"Write the summary", 50}, {"Email and messages", 25}, {"Review the numbers", 50}})
        add_planned_block(config, today, json(label), json(minutes), today);
    add_planned_block(config, shot_iso(tomorrow), json("Write the talk"), json(90), today);
    add_planned_block(config, shot_iso(tomorrow), json("Walk"), json(30), today);
    set_start_at(config, shot_iso(tomorrow), json(9), json(30), shot_epoch(kShotToday, 10, 20));
    // Goals: one with steps on days, one without a date and with notes, one done.
    NewGoal due;
    due.target_date = shot_iso(friday);
    due.horizon = "week";
    const Goal ship = goals.add("Ship version 2 of the app", due);
    NewGoal step;
    step.parent_id = ship.id;
    step.horizon = "day";
    step.target_date = shot_iso(tomorrow);
    const Goal done_step = goals.add("Write the release notes", step);
    goals.set_status(done_step.id, GOAL_COMPLETED);
    step.target_date = shot_iso(friday);
    goals.add("Record the demo", step);
    NewGoal open;
    open.notes = "One a month; novels count.";
    open.horizon = "year";
    goals.add("Read twelve books this year", open);
    NewGoal old;
    old.target_date = shot_iso(kShotToday.addDays(-3));
    const Goal grant = goals.add("Send the grant application", old);
    goals.set_status(grant.id, GOAL_COMPLETED);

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
    std::shared_ptr<monitor::WindowMonitor> watching;
    o.monitor_getter = [&watching] { return watching; };
    int start_answer = 0;
    o.on_start_blocks = [&start_answer](const QString&) { return start_answer; };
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

    // THROUGH THE DAY: a new reminder as typed, then one refused.
    page.select(tomorrow);
    page.open_timed_form(QString::fromStdString(shot_iso(tomorrow)), QStringLiteral("reminder"), QString());
    if (page.timed_text_field()) page.timed_text_field()->setText(QStringLiteral("Call the bank about the card"));
    if (page.timed_time_field()) page.timed_time_field()->setTime(QTime(10, 0));
    if (page.timed_repeat_field()) page.timed_repeat_field()->setCurrentIndex(2);
    panel(QStringLiteral("calendar-timed-form"));
    page.close_timed_form();
    page.select(kShotToday);
    page.open_timed_form(QString::fromStdString(today), QStringLiteral("reminder"), QString());
    if (page.timed_text_field()) page.timed_text_field()->setText(QStringLiteral("Water the plants"));
    if (page.timed_time_field()) page.timed_time_field()->setTime(QTime(9, 30));
    page.save_timed(QString::fromStdString(today), QStringLiteral("reminder"), QString());
    panel(QStringLiteral("calendar-timed-refused"));
    page.close_timed_form();

    // TIME BLOCKS: today's plan, Start refused (no monitor), running, tomorrow's start form.
    page.start_blocks(QString::fromStdString(today));
    panel(QStringLiteral("calendar-blocks-planned"));
    const json planned_today = planned_for(config, today);
    config.set({"state", "tb_active"}, true);
    config.set({"state", "tb_date"}, today);
    config.set({"state", "tb_blocks"}, planned_today);
    set_planned(config, today, json::array(), today);
    watching = std::make_shared<ShotBlocksMonitor>();
    start_answer = 3;
    page.start_blocks(QString::fromStdString(today));
    panel(QStringLiteral("calendar-blocks-running"));
    page.select(tomorrow);
    page.open_start_form(QString::fromStdString(shot_iso(tomorrow)));
    if (page.start_time_field()) page.start_time_field()->setTime(QTime(8, 45));
    panel(QStringLiteral("calendar-start-form"));
    page.close_start_form();

    // The goals panel, then its edit and step forms.
    const auto goals_area = [&](const QString& name) {
        settle(400);
        QWidget* p = page.goals_panel();
        page.scroll_area()->ensureWidgetVisible(p, 0, 0);
        settle(300);
        save_area(QRect(p->mapToGlobal(QPoint(0, 0)), p->size()).adjusted(-6, -6, 6, 6), name);
    };
    page.select(kShotToday);
    page.refresh();
    goals_area(QStringLiteral("calendar-goals"));
    page.open_goal_form(ship.id, QStringLiteral("edit"));
    if (page.goal_form_notes())
        page.goal_form_notes()->setPlainText(
            QStringLiteral("Done means the store listing is live and the three biggest bugs from the beta are fixed."));
    goals_area(QStringLiteral("calendar-goal-edit"));
    page.open_goal_form(ship.id, QStringLiteral("step"));
    if (page.goal_form_text()) page.goal_form_text()->setText(QStringLiteral("Book the launch call"));
    goals_area(QStringLiteral("calendar-step-form"));
    page.open_goal_form(ship.id, QStringLiteral("step"));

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
