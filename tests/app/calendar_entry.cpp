// The whole program on a private X display, and a driver inside it that
// plays the person with xdotool (real pointer and key events through the X
// server).  Phase "plan": Calendar in the rail, Plan tomorrow, the mission
// "Write the outline", Tab, the task "Draft intro" and Enter; missions.json
// then holds tomorrow's record with both; on tomorrow's panel the reminder
// "Call the bank" at 10:00 and a 50-minute block "Write"; in the goals panel
// the goal "Ship v2" and its step "Write notes" put on tomorrow, which the
// files then hold (reminders.json, config.json's state.tb_planned,
// goals.json, and tomorrow's task linked to the step); Month and Next.
// Phase "again", after a restart: tomorrow's card still shows the mission.  The driver
// prints "calendar e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_CALENDAR_E2E_ROOT set it is the program as it ships (the
// first-config self-test runs that way).
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "fakes/screenshots.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "e2e_driver.h"

namespace {

using namespace orvane;
using gui::calendar_view::CalendarPage;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;

std::string g_phase;

json read_file_json(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return json();
    return json::parse(f.readAll().toStdString(), nullptr, false);
}

// Polls a file until its JSON satisfies `ok` (the stores write on their own
// thread, a moment after the change).
bool file_holds(const std::string& path, const std::function<bool(const json&)>& ok, int ms = 5000) {
    return wait_for([&] {
        const json doc = read_file_json(path);
        return !doc.is_discarded() && !doc.is_null() && ok(doc);
    }, ms);
}

// Finds the widget (again after any redraw), scrolls to it and clicks it.
bool click_in_view(CalendarPage* page, const std::function<QWidget*()>& find) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        QPointer<QWidget> w = find();
        if (!w) return false;
        if (!wheel_into_view(page->scroll_area()->viewport(), w) || !w) continue;
        click(w);
        return true;
    }
    return false;
}

std::string tomorrow_iso() { return QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString(); }

// The widget holds its window's cursor and the window is the active one, so
// typing goes there.  Beside other tests the window manager was slow to hand
// the window the focus back after a click: it is asked again meanwhile.
bool cursor_in(QWidget* f) {
    if (!f || f->window()->focusWidget() != f) return false;
    if (!f->window()->isActiveWindow()) f->window()->activateWindow();
    return f->hasFocus();
}

bool card_shows(CalendarPage* page, const QString& text) {
    QWidget* card = page->day_widget(QDate::currentDate().addDays(1));
    if (!card) return false;
    for (QLabel* l : card->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

// On tomorrow's panel: the reminder "Call the bank" at 10:00, then a
// 50-minute block "Write".
bool timed_and_blocks(CalendarPage* page) {
    const QDate tomorrow = QDate::currentDate().addDays(1);
    if (!click_in_view(page, [&] { return button_in(page->day_panel(), QStringLiteral("Add a reminder")); }))
        return fail("no Add a reminder on tomorrow's panel");
    if (!wait_for([&] { return cursor_in(page->timed_text_field()); }, 15000))
        return fail("Add a reminder did not put the cursor in its words");
    type(QStringLiteral("Call the bank"));
    // Tab to the time (on its hours), one step up from the 9:00 it opens on.
    key(QStringLiteral("Tab"));
    key(QStringLiteral("Up"));
    if (!page->timed_time_field() || page->timed_time_field()->time() != QTime(10, 0))
        return fail("the reminder's time reads " +
                    (page->timed_time_field() ? page->timed_time_field()->time().toString().toStdString() : "nothing"));
    if (!click_in_view(page, [&] {
            return button_in(page->day_panel()->findChild<QWidget*>(QStringLiteral("calForm")), QStringLiteral("Add"));
        }))
        return fail("no Add in the reminder form");
    const double at = static_cast<double>(QDateTime(tomorrow, QTime(10, 0)).toMSecsSinceEpoch()) / 1000.0;
    if (!file_holds(driver().root + "/data/reminders.json", [&](const json& doc) {
            for (const json& r : doc.value("reminders", json::array()))
                if (r.value("content", "") == "Call the bank" && r.value("fire_at", 0.0) == at) return true;
            return false;
        }))
        return fail("reminders.json holds no Call the bank at 10:00 tomorrow");
    say("reminders.json holds Call the bank at 10:00 tomorrow");

    if (!wait_for([&] { return page->block_label_field() != nullptr; }, 15000)) return fail("no block field");
    if (!click_in_view(page, [&] { return static_cast<QWidget*>(page->block_label_field()); }))
        return fail("the block field is out of reach");
    type(QStringLiteral("Write"));
    key(QStringLiteral("Return"));
    const std::string day = tomorrow.toString(Qt::ISODate).toStdString();
    if (!file_holds(driver().root + "/config.json", [&](const json& doc) {
            const json planned = doc.value("state", json::object()).value("tb_planned", json::object()).value(day, json());
            return planned.is_array() && planned.size() == 1 && planned[0].value("label", "") == "Write" &&
                   planned[0].value("minutes", 0.0) == 50.0;
        }))
        return fail("config.json's state.tb_planned holds no 50-minute Write for tomorrow");
    say("state.tb_planned holds Write, 50 minutes, for tomorrow");
    return true;
}

// In the goals panel: the goal "Ship v2", then its step "Write notes" put
// on tomorrow.
bool goal_and_step(CalendarPage* page) {
    if (!click_in_view(page, [&] { return static_cast<QWidget*>(page->goal_add_field()); }))
        return fail("no field for a new goal");
    type(QStringLiteral("Ship v2"));
    key(QStringLiteral("Return"));
    const auto find_row = [&]() -> QWidget* {
        for (QWidget* r : page->goals_panel()->findChildren<QWidget*>(QStringLiteral("calGoalRow"))) {
            const auto labels = r->findChildren<QLabel*>();
            if (!labels.isEmpty() && labels.front()->text() == QStringLiteral("Ship v2")) return r;
        }
        return nullptr;
    };
    if (!wait_for([&] { return find_row() != nullptr; }, 15000)) return fail("the goals panel shows no Ship v2");
    if (!click_in_view(page, [&] { return button_in(find_row(), QStringLiteral("Put a step on a day")); }))
        return fail("Ship v2 has no Put a step on a day");
    if (!wait_for([&] { return cursor_in(page->goal_form_text()); }, 15000))
        return fail("the step form did not take the cursor");
    type(QStringLiteral("Write notes"));
    const std::string day = QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString();
    if (!page->goal_form_date() || page->goal_form_date()->iso().toStdString() != day)
        return fail("the step form is not on tomorrow");
    if (!click_in_view(page, [&] { return button_in(page->goals_panel(), QStringLiteral("Put it on the day")); }))
        return fail("no Put it on the day");

    std::string ship_id, step_id;
    if (!file_holds(driver().root + "/data/goals.json", [&](const json& doc) {
            for (const json& g : doc.value("goals", json::array()))
                if (g.value("title", "") == "Ship v2") ship_id = g.value("id", "");
            for (const json& g : doc.value("goals", json::array()))
                if (g.value("title", "") == "Write notes" && !ship_id.empty() && g.value("parent_id", json()) == ship_id &&
                    g.value("target_date", "") == day)
                    step_id = g.value("id", "");
            return !step_id.empty();
        }))
        return fail("goals.json holds no Ship v2 with the step Write notes on tomorrow");
    say("goals.json holds Ship v2 and its step Write notes on tomorrow");
    if (!file_holds(driver().root + "/data/missions.json", [&](const json& doc) {
            const json d = doc.value("missions", json::object()).value(day, json());
            if (!d.is_object()) return false;
            for (const json& t : d.value("tasks", json::array()))
                if (t.value("title", "") == "Write notes" && t.value("goal_id", json()) == step_id) return true;
            return false;
        }))
        return fail("tomorrow's record holds no task linked to the step");
    say("tomorrow's record holds Write notes linked to the step");
    return true;
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    // A page is built the first time someone opens it.
    w->build_page(QStringLiteral("Calendar"));
    auto* page = w->findChild<CalendarPage*>();
    if (!page) return fail("no Calendar page");
    put_companion_away(w);
    test::shots::settle(500);

    int index = -1;
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == QStringLiteral("Calendar")) index = i;
    auto* nav = w->tabs()->tabBar();
    click_at(nav->mapToGlobal(nav->tabRect(index).center()));
    if (!wait_for([&] { return w->tabs()->currentIndex() == index && page->isVisible(); }, 15000))
        return fail("a click on Calendar in the rail did not show the Calendar");
    say("the Calendar is up");

    if (g_phase == "again") {
        // A Sunday's tomorrow is in the next week.
        const QDate tomorrow = QDate::currentDate().addDays(1);
        if (!page->day_widget(tomorrow)) page->select(tomorrow);
        if (!wait_for([&] { return card_shows(page, QStringLiteral("Write the outline")); }, 15000))
            return fail("after the restart tomorrow's card does not show the mission");
        say("after the restart tomorrow's card shows Write the outline");
        return true;
    }

    click(page->plan_tomorrow_button());
    if (!wait_for([&] { return cursor_in(page->mission_edit()); }, 15000))
        return fail("Plan tomorrow did not put the cursor in tomorrow's mission line");
    type(QStringLiteral("Write the outline"));
    key(QStringLiteral("Tab"));
    if (!wait_for([&] { return cursor_in(page->task_field()); }, 15000))
        return fail("Tab did not reach the add field");
    type(QStringLiteral("Draft intro"));
    key(QStringLiteral("Return"));
    test::shots::settle(500);

    QFile f(QString::fromStdString(driver().root + "/data/missions.json"));
    if (!f.open(QIODevice::ReadOnly)) return fail("no missions.json");
    const json doc = json::parse(f.readAll().toStdString(), nullptr, false);
    const json day = doc.is_object() ? doc.value("missions", json::object()).value(tomorrow_iso(), json()) : json();
    if (!day.is_object()) return fail("missions.json holds no record for tomorrow");
    if (day.value("main_goal", "") != "Write the outline")
        return fail("tomorrow's mission reads " + day.value("main_goal", std::string("(none)")));
    bool has_task = false;
    for (const json& t : day.value("tasks", json::array()))
        if (t.value("title", "") == "Draft intro") has_task = true;
    if (!has_task) return fail("tomorrow's record has no Draft intro");
    say("missions.json holds tomorrow with Write the outline and Draft intro");
    if (!timed_and_blocks(page)) return false;
    if (!goal_and_step(page)) return false;

    // The add field scrolled the page down; the wheel brings the bar back.
    const QPoint middle = page->mapToGlobal(page->rect().center());
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()), QString::number(middle.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("15"), QStringLiteral("--delay"),
         QStringLiteral("20"), QStringLiteral("4")});
    test::shots::settle(400);
    if (!click_in_view(page, [&] { return static_cast<QWidget*>(page->month_button()); }))
        return fail("Month is out of reach");
    if (!wait_for([&] { return page->mode() == QStringLiteral("month"); }, 15000)) return fail("Month did not switch");
    const QDate before = page->anchor();
    if (!click_in_view(page, [&] { return static_cast<QWidget*>(page->next_button()); }))
        return fail("Next is out of reach");
    if (!wait_for([&] { return page->anchor() != before && page->anchor().day() == 1; }, 15000))
        return fail("Next did not move the month");
    say("Month and Next: " + page->range_label()->text().toStdString());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* phase = std::getenv("ORVANE_CALENDAR_E2E_PHASE");
    g_phase = phase ? phase : "plan";
    Driver d;
    d.name = "calendar";
    d.drive = drive;
    d.settle_ms = 200;
    d.key_settle_ms = 300;
    return run_program(argc, argv, "ORVANE_CALENDAR_E2E_ROOT", std::move(d));
}
