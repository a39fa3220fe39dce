// The whole program on a private X display, and a driver inside it that
// plays the person with xdotool (real pointer events through the X server).
// The data folder holds today's list with two open tasks.  The driver opens
// "Share my week" from the Looking back pill: xclip, another program, reads
// the report's title line from the clipboard while the preview is open, and
// Close ends it.  Then "Wrap up the day" from the mission menu: it ticks the
// first task, goes on, plans tomorrow and says Good night; missions.json
// holds today completed and tomorrow's plan with the ticked task.  The
// driver prints "looking back e2e: PASSED" or its failures, then quits.
//
// Without ORVANE_LOOKING_BACK_E2E_ROOT set it is the program as it ships.
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/mission_store.h"
#include "fakes/screenshots.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/looking_back/shutdown_ritual.h"
#include "gui/day/today/today_page.h"
#include "e2e_driver.h"

namespace {

using namespace orvane;
using namespace orvane::test::e2e;
using gui::dashboard::Dashboard;

// A check box answers a press only on its mark and its words; a wide box's
// middle can be empty space, so the click goes to the mark.
void tick(QCheckBox* box) {
    QStyleOptionButton opt;
    opt.initFrom(box);
    opt.text = box->text();
    const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
    click_at(box->mapToGlobal(mark.isValid() ? mark.center() : QPoint(8, box->height() / 2)), true);
}

template <class T>
T* visible_top() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(top); t && t->isVisible()) return t;
    return nullptr;
}

QDialog* visible_dialog(const QString& title) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible() && d->windowTitle() == title) return d;
    return nullptr;
}

// Runs `script` with the top-level widget `find` gives once it shows,
// looking every 100 ms for up to `ms` without waiting in between.  A dialog
// opened from a menu entry runs its own event loop inside the menu's: a wait
// begun before the dialog came (a busy machine delays the entry's click)
// would sit under that loop until the dialog closed, which only the script
// does.  The caller deletes the timer.
QTimer* when_shown(std::function<QWidget*()> find, int ms, std::function<void(QWidget*)> script) {
    auto* look = new QTimer(qApp);
    look->setInterval(100);
    auto looks = std::make_shared<int>(0);
    QObject::connect(look, &QTimer::timeout, qApp, [look, looks, ms, find = std::move(find),
                                                    script = std::move(script)] {
        QWidget* shown = find();
        if (!shown) {
            if (++*looks * 100 > ms) look->stop();
            return;
        }
        look->stop();
        script(shown);
    });
    look->start();
    return look;
}

// Opens a button's menu with a click and clicks the entry whose text starts
// so.  The menu runs its own event loop from inside the click on its opener,
// so the entry is clicked from a timer that fires in that loop (xdotool
// started without waiting for it); waiting for the menu below the click would
// wait under a loop that only the entry's click ends.
bool pick_from_menu(QAbstractButton* opener, const QString& entry) {
    bool picked = false, done = false;
    int looks = 0;
    auto* look = new QTimer(qApp);
    look->setInterval(100);
    QObject::connect(look, &QTimer::timeout, qApp, [&, look] {
        QMenu* menu = visible_top<QMenu>();
        if (!menu) {
            if (++looks > 50) {
                look->stop();
                done = true;
            }
            return;
        }
        look->stop();
        done = true;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(entry)) {
                picked = true;
                const QPoint at = menu->mapToGlobal(menu->actionGeometry(a).center());
                QProcess::startDetached(QStringLiteral("xdotool"),
                                        {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                         QStringLiteral("1")});
                return;
            }
        menu->close();
    });
    look->start();
    click(opener, true);
    wait_for([&] { return done; }, 8000);
    look->deleteLater();
    test::shots::settle(300);
    return picked;
}

json day_in_file(const std::string& date) {
    QFile f(QString::fromStdString(driver().root + "/data/missions.json"));
    if (!f.open(QIODevice::ReadOnly)) return json();
    const json doc = json::parse(f.readAll().toStdString(), nullptr, false);
    return doc.is_object() ? doc.value("missions", json::object()).value(date, json()) : json();
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    put_companion_away(w);
    auto* today = w->findChild<gui::today::TodayPage*>();
    if (!today) return fail("no Today page");
    test::shots::settle(500);

    // Share my week, from the Looking back pill.
    QToolButton* looking = nullptr;
    for (QToolButton* b : today->findChildren<QToolButton*>())
        if (b->text().startsWith(QStringLiteral("Looking back"))) looking = b;
    if (!looking) return fail("no Looking back pill");
    if (QScrollArea* scroll = today->today_scroll()) scroll->ensureWidgetVisible(looking, 40, 80);
    test::shots::settle(300);
    QString pasted;
    bool closed = false;
    QTimer* share_look = when_shown([] { return visible_dialog(QStringLiteral("My week")); }, 15000, [&](QWidget* shown) {
        auto* preview = static_cast<QDialog*>(shown);
        test::shots::settle(300);
        pasted = run_tool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                    QStringLiteral("clipboard")}, true);
        if (QPushButton* close = button_in(preview, QStringLiteral("Close"))) click(close, true);
        closed = !preview->isVisible();
    });
    if (!pick_from_menu(looking, QStringLiteral("Share my week"))) return fail("the pill's menu has no Share my week");
    wait_for([&] { return closed; }, 15000);
    share_look->stop();
    share_look->deleteLater();
    const QString first = pasted.section(QLatin1Char('\n'), 0, 0);
    const QDate d = QDate::currentDate();
    const QString want = QStringLiteral("# My week with Orvane, ") + d.addDays(-6).toString(Qt::ISODate) +
                         QStringLiteral(" to ") + d.toString(Qt::ISODate);
    if (first != want) return fail("xclip read '" + first.toStdString() + "' from the clipboard");
    if (!closed) return fail("Close did not close the preview");
    say("xclip read the report's title line from the clipboard");

    // Wrap up the day, from the mission menu.
    bool wrapped = false;
    QTimer* ritual_look = when_shown([] { return visible_top<gui::looking_back::ShutdownRitualDialog>(); }, 40000,
                                     [&](QWidget* shown) {
        auto* ritual = static_cast<gui::looking_back::ShutdownRitualDialog*>(shown);
        // The dialog's entrance moves and fades it in: click once it stands still.
        QPoint was = ritual->mapToGlobal(QPoint());
        for (int i = 0; i < 30; ++i) {
            test::shots::settle(150);
            const QPoint now = ritual->mapToGlobal(QPoint());
            if (now == was && ritual->windowOpacity() >= 0.99) break;
            was = now;
        }
        test::shots::settle(300);
        if (ritual->task_boxes().empty()) return;
        tick(ritual->task_boxes()[0]);
        if (!ritual->task_boxes()[0]->isChecked()) {
            fail("the first task's box did not tick (" + ritual->task_boxes()[0]->text().toStdString() + ")");
            return;
        }
        if (QPushButton* b = button_in(ritual, QStringLiteral("Continue  \u2192"))) click(b, true);
        if (QPushButton* b = button_in(ritual, QStringLiteral("Plan tomorrow & finish"))) click(b, true);
        if (QPushButton* b = button_in(ritual, QStringLiteral("Good night"))) click(b, true);
        wrapped = !ritual->isVisible();
    });
    QToolButton* kebab = today->mission_kebab();
    if (!kebab) return fail("no mission menu");
    if (QScrollArea* scroll = today->today_scroll()) scroll->ensureWidgetVisible(kebab, 40, 80);
    test::shots::settle(300);
    if (!pick_from_menu(kebab, QStringLiteral("\u2713  Wrap up the day"))) return fail("no Wrap up the day entry");
    // A loaded machine (other tests beside this run) may take seconds to show the dialog.
    wait_for([&] { return wrapped; }, 40000);
    ritual_look->stop();
    ritual_look->deleteLater();
    if (!wrapped) return fail("the wrap-up did not finish");
    test::shots::settle(2000);  // the store's writer
    const json day = day_in_file(d.toString(Qt::ISODate).toStdString());
    if (!day.is_object() || day.value("status", "") != "completed") return fail("missions.json: today not completed");
    for (const json& t : day.value("tasks", json::array()))
        if (t.value("status", "") != "skipped") return fail("missions.json: a task of today was left open");
    const json next = day_in_file(d.addDays(1).toString(Qt::ISODate).toStdString());
    if (!next.is_object() || next.value("main_goal", "") != "Bake bread")
        return fail("missions.json: no plan for tomorrow with today's goal");
    const json tasks = next.value("tasks", json::array());
    if (tasks.size() != 1 || tasks[0].value("title", "") != "Make the dough" || tasks[0].value("id", "") == "t1")
        return fail("missions.json: tomorrow does not hold the ticked task as a new copy: " + tasks.dump());
    say("missions.json holds today completed and tomorrow's plan");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "looking back";
    d.drive = drive;
    d.settle_ms = 300;
    return run_program(argc, argv, "ORVANE_LOOKING_BACK_E2E_ROOT", std::move(d));
}
