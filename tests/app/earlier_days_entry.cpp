// The whole program on a private X display, and a driver inside it that
// plays the person with xdotool (real pointer events through the X server).
// The data folder holds today's list and two tasks left open yesterday.
// The driver clicks "Review tasks from earlier days (2)", then "Add to
// today" on the first row: today's list ends with the copy, and
// missions.json holds it.  Then "Task log": yesterday's entry reads as
// brought forward, and Close ends the window.  The driver prints
// "earlier days e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_EARLIER_E2E_ROOT set it is the program as it ships.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/mission_store.h"
#include "fakes/screenshots.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/day/today/today_page.h"
#include "gui/day/unfinished_panel/unfinished_panel.h"
#include "e2e_driver.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;

std::vector<std::string> today_titles(Dashboard* w) {
    std::vector<std::string> out;
    if (const auto d = w->stores().mission_store->today_mission())
        for (const Task& t : d->tasks) out.push_back(t.title);
    return out;
}

// A person scrolls the page until the control shows.
void bring_into_view(gui::today::TodayPage* today, QWidget* w) {
    if (QScrollArea* scroll = today->today_scroll()) scroll->ensureWidgetVisible(w, 40, 80);
    test::shots::settle(300);
}

// What the task log window says of one title's row, while it is open.
QString outcome_of(const QString& title) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* log = qobject_cast<gui::task_log_dialog::TaskLogDialog*>(top);
        if (!log || !log->isVisible()) continue;
        for (QLabel* t : log->findChildren<QLabel*>(QStringLiteral("taskLogTitle"))) {
            if (t->toolTip() != title && t->text() != title) continue;
            // The row reads newest day first: today's copy comes before.
            if (auto* out = t->parentWidget()->findChild<QLabel*>(QStringLiteral("taskLogOutcome"))) {
                if (out->text() != QStringLiteral("Not done yet")) return out->text();
            }
        }
    }
    return {};
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    put_companion_away(w);
    auto* today = w->findChild<gui::today::TodayPage*>();
    auto* lists = gui::day_lists::day_lists_of(*w);
    if (!today || !lists || !lists->today_panel()) return fail("no Today page with its earlier days' panel");
    test::shots::settle(500);

    QPushButton* review = today->unfinished_btn();
    if (!wait_for([&] { return review->isVisible(); }, 5000)) return fail("the amber button did not show");
    if (review->text() != QStringLiteral("Review tasks from earlier days (2)"))
        return fail("the amber button reads " + review->text().toStdString());
    if (lists->today_panel()->isVisible()) return fail("the panel was open over a day that has a list");
    bring_into_view(today, review);
    click(review);
    if (!wait_for([&] { return lists->today_panel()->isVisible() && !lists->today_panel()->rows().empty(); }, 10000))
        return fail("a click on the amber button did not open the panel");
    say("the panel is open with " + std::to_string(lists->today_panel()->rows().size()) + " rows");

    QPushButton* add = nullptr;
    for (QPushButton* b : lists->today_panel()->rows().front()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Add to today")) add = b;
    if (!add) return fail("the first row has no Add to today");
    bring_into_view(today, add);
    click(add);
    if (!wait_for([&] { return today_titles(w).size() == 2; }, 10000)) return fail("Add to today made no copy");
    if (today_titles(w).back() != "Reply to Dana") return fail("the copy at the end is " + today_titles(w).back());
    say("today's list ends with Reply to Dana");

    test::shots::settle(1500);  // the store's writer
    QFile f(QString::fromStdString(driver().root + "/data/missions.json"));
    if (f.open(QIODevice::ReadOnly)) {
        const json doc = json::parse(f.readAll().toStdString(), nullptr, false);
        const std::string key = QDate::currentDate().toString(Qt::ISODate).toStdString();
        const json day = doc.is_object() ? doc.value("missions", json::object()).value(key, json()) : json();
        bool saved = false;
        if (day.is_object())
            for (const json& t : day.value("tasks", json::array()))
                if (t.value("title", "") == "Reply to Dana") saved = true;
        if (!saved) return fail("missions.json does not hold the copy on today");
        say("missions.json holds the copy");
    }

    // The task log window is modal: it is read and closed from inside its
    // own loop.
    QString outcome;
    bool closed = false;
    QTimer::singleShot(1000, qApp, [&] {
        wait_for([&] { return !(outcome = outcome_of(QStringLiteral("Reply to Dana"))).isEmpty(); }, 5000);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* log = qobject_cast<gui::task_log_dialog::TaskLogDialog*>(top); log && log->isVisible()) {
                click(log->close_button());
                closed = !log->isVisible();
            }
    });
    bring_into_view(today, today->task_log_btn());
    click(today->task_log_btn());
    wait_for([&] { return closed; }, 10000);
    if (outcome != QStringLiteral("Not done   \u00b7   brought forward"))
        return fail("yesterday's entry in the task log reads '" + outcome.toStdString() + "'");
    if (!closed) return fail("Close did not close the task log");
    say("the task log shows yesterday's entry as brought forward");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "earlier days";
    d.drive = drive;
    d.settle_ms = 300;
    return run_program(argc, argv, "ORVANE_EARLIER_E2E_ROOT", std::move(d));
}
