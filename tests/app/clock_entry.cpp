// The whole program on a private X display, and a driver inside it that
// plays the person with xdotool (real pointer and key events through the X
// server): Clock in the rail, a three-second "Tea" countdown started from
// the Timers page and watched in the header pill until it finishes, then a
// stopwatch popped out, checked with xprop, dragged, and popped back in,
// once with the window up and once with it closed to the tray.  The driver
// prints "clock e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_CLOCK_E2E_ROOT set it is the program as it ships (the
// first-config self-test runs that way).
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/timers.h"
#include "fakes/screenshots.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "e2e_driver.h"

namespace {

using namespace orvane;
using gui::clock_panel::ClockPanel;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;

QPushButton* button_named(QWidget* in, const QString& accessible) {
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->accessibleName() == accessible && b->isVisible()) return b;
    return nullptr;
}

bool capsule_back_on_stopwatch(Dashboard* w, ClockPanel* panel, gui::clock_capsule::ClockCapsule* cap,
                               const char* when) {
    click(cap->pop_in_button());
    const bool back = wait_for(
        [&] {
            return w->isVisible() &&
                   w->tabs()->tabText(w->tabs()->currentIndex()) == QStringLiteral("Clock") &&
                   panel->current_page() == QStringLiteral("stopwatch");
        },
        5000);
    if (!back) return fail(std::string("Pop back in did not show the Clock tab on Stopwatch ") + when);
    say(std::string("popped back in on Stopwatch ") + when);
    return true;
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    // A page is built the first time someone opens it.
    w->build_page(QStringLiteral("Clock"));
    auto* panel = w->findChild<ClockPanel*>();
    auto* pill = w->app_header() ? w->app_header()->findChild<gui::timer_pill::TimerPill*>() : nullptr;
    if (!panel || !pill) return fail("no Clock tab or no timer pill");
    // The floating companion's handle would sit over the page: put away.
    put_companion_away(w);
    test::shots::settle(500);

    // Clock in the rail.
    int clock_index = -1;
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == QStringLiteral("Clock")) clock_index = i;
    auto* nav = w->tabs()->tabBar();
    click_at(nav->mapToGlobal(nav->tabRect(clock_index).center()));
    if (!wait_for([&] { return w->tabs()->currentIndex() == clock_index; }, 10000))
        return fail("a click on Clock in the rail did not show the Clock tab");
    if (!panel->show_page(QStringLiteral("timers"))) return fail("no Timers page");
    say("the Clock tab is up");

    // "Tea", 0 min 3 s, Start.
    click(panel->timer_label_field());
    type(QStringLiteral("Tea"));
    click(panel->minutes_box());
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("0"));
    click(panel->seconds_box());
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("3"));
    if (panel->minutes_box()->value() != 0 || panel->seconds_box()->value() != 3)
        return fail("the length fields read " + std::to_string(panel->minutes_box()->value()) + " min " +
                    std::to_string(panel->seconds_box()->value()) + " s");
    click(panel->timer_start_button());
    if (!wait_for([&] { return pill->running_pill()->isVisible() && pill->name_label()->text() == "Tea"; }, 10000))
        return fail("the pill does not show Tea");
    const QString shown = pill->clock_label()->text();
    if (shown != "00:03" && shown != "00:02" && shown != "00:01") return fail("the pill shows " + shown.toStdString());
    say("the pill shows Tea at " + shown.toStdString());
    // The row on the Timers page ticks with the pill.
    const auto row_time = [&]() -> QString {
        for (auto* l : panel->findChildren<QLabel*>(QStringLiteral("clockRowTime")))
            if (l->isVisible()) return l->text();
        return {};
    };
    const QString first = row_time();
    if (first.isEmpty()) return fail("no running row on the Timers page");
    if (!wait_for([&] { return row_time() != first && row_time() == pill->clock_label()->text(); }, 10000))
        return fail("the Timers row stayed at " + first.toStdString() + " while the pill showed " +
                    pill->clock_label()->text().toStdString());
    say("the Timers row ticks with the pill");
    if (!wait_for([&] { return pill->idle_button()->isVisible(); }, 8000)) return fail("the pill did not go idle");
    bool listed = false;
    for (QWidget* row : panel->finished_rows())
        for (auto* l : row->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Tea  \u00b7  finished")) listed = true;
    if (!listed) return fail("the finished list does not show Tea  ·  finished");
    say("Tea finished and is listed");

    // The file holds it with its true end.
    panel->timer_store()->flush();
    QFile f(QString::fromStdString(driver().root + "/data/timers.json"));
    if (!f.open(QIODevice::ReadOnly)) return fail("no timers.json");
    const json doc = json::parse(f.readAll().toStdString(), nullptr, false);
    bool stored = false;
    for (const json& t : doc.value("timers", json::array()))
        if (t.value("label", "") == "Tea" && t.value("outcome", "") == "finished" &&
            std::fabs(t.value("ended_at", 0.0) - t.value("started_at", 0.0) - 3.0) < 1e-6)
            stored = true;
    if (!stored) return fail("timers.json does not hold Tea with ended_at = started_at + 3");
    say("timers.json holds Tea, ended at its start + 3");

    // A stopwatch, popped out.
    auto* subtabs = panel->tabs()->tabBar();
    click_at(subtabs->mapToGlobal(subtabs->tabRect(1).center()));
    if (panel->current_page() != QStringLiteral("stopwatch")) return fail("the Stopwatch sub-tab did not open");
    click(panel->stopwatch_start_button());
    QPushButton* pop = nullptr;
    if (!wait_for([&] { return (pop = button_named(panel, QStringLiteral("Pop out Stopwatch"))) != nullptr; }, 10000))
        return fail("no running stopwatch row");
    test::shots::settle(400);  // the new row laid out
    click(pop);
    gui::clock_capsule::ClockCapsule* cap = nullptr;
    if (!wait_for(
            [&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* c = qobject_cast<gui::clock_capsule::ClockCapsule*>(t); c && c->isVisible()) cap = c;
                return cap != nullptr;
            },
            3000)) {
        const QPoint at = pop->mapToGlobal(pop->rect().center());
        return fail("no capsule came up (the button at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                    ", registered: " +
                    (gui::clock_capsule::popped_out(panel->timer_store()->active()->id) ? "yes" : "no") + ")");
    }
    test::shots::settle(500);
    const QString props = run_tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(cap->winId()),
                                                             QStringLiteral("_NET_WM_STATE"),
                                                             QStringLiteral("_NET_WM_WINDOW_TYPE")});
    if (!props.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) return fail("the capsule is not kept above: " + props.toStdString());
    if (!props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY")))
        return fail("the capsule is not a utility window: " + props.toStdString());
    say("the capsule stays above as a utility window");

    const QPoint before = cap->pos();
    const QPoint grip = cap->time_label()->mapToGlobal(QPoint(cap->time_label()->width() - 4, 6));
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x()), QString::number(grip.y()),
         QStringLiteral("mousedown"), QStringLiteral("1")});
    test::shots::settle(100);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x() - 120),
         QString::number(grip.y() + 90)});
    test::shots::settle(100);
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (!wait_for([&] { return cap->pos() == before + QPoint(-120, 90); }, 10000))
        return fail("the drag moved the capsule from (" + std::to_string(before.x()) + "," +
                    std::to_string(before.y()) + ") to (" + std::to_string(cap->pos().x()) + "," +
                    std::to_string(cap->pos().y()) + ")");
    say("dragged");

    // Back in, with the window on another page.
    w->tabs()->setCurrentIndex(0);
    if (!capsule_back_on_stopwatch(w, panel, cap, "with the window up")) return false;

    // Again, after the window was closed to the tray.
    panel->pop_out(panel->timer_store()->active()->id);
    cap = gui::clock_capsule::popped_out(panel->timer_store()->active()->id);
    if (!cap) return fail("no capsule the second time");
    w->tabs()->setCurrentIndex(0);
    xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w->winId()), QStringLiteral("key"),
         QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
    if (!wait_for([&] { return !w->isVisible(); }, 5000)) return fail("the window did not close to the tray");
    test::shots::settle(300);
    if (!cap->isVisible()) return fail("the capsule went with the window");
    return capsule_back_on_stopwatch(w, panel, cap, "after the window was closed to the tray");
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "clock";
    d.drive = drive;
    d.before_quit = [] { gui::clock_capsule::close_all(); };
    d.settle_ms = 150;
    d.key_settle_ms = 150;
    return run_program(argc, argv, "ORVANE_CLOCK_E2E_ROOT", std::move(d));
}
