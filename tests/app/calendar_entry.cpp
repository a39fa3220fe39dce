// The whole program on a private X display, and a driver inside it that
// plays the person with xdotool (real pointer and key events through the X
// server).  Phase "plan": Calendar in the rail, Plan tomorrow, the mission
// "Write the outline", Tab, the task "Draft intro" and Enter; missions.json
// then holds tomorrow's record with both; Month and Next.  Phase "again",
// after a restart: tomorrow's card still shows the mission.  The driver
// prints "calendar e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_CALENDAR_E2E_ROOT set it is the program as it ships (the
// first-config self-test runs that way).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "boot.h"
#include "core/json.h"
#include "fakes/screenshots.h"
#include "gui/calendar_view/calendar_view.h"
#include "gui/dashboard/dashboard.h"
#include "gui/sidebar/sidebar_nav.h"
#include "gui/sidebar/sidebar_shell.h"

namespace {

using namespace orvane;
using gui::calendar_view::CalendarPage;
using gui::dashboard::Dashboard;

std::string g_root;
std::string g_phase;
std::vector<std::string> g_failures;

void say(const std::string& s) {
    std::printf("calendar e2e: %s\n", s.c_str());
    std::fflush(stdout);
}

void xdo(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
}

bool wait_for(const std::function<bool()>& ok, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (ok()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ok();
}

void click_at(const QPoint& global) {
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    test::shots::settle(200);
}

void click(QWidget* w) { click_at(w->mapToGlobal(w->rect().center())); }

void type(const QString& text) {
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    test::shots::settle(200);
}

void key(const QString& k) {
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
    test::shots::settle(300);
}

Dashboard* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dashboard*>(w)) return d;
    return nullptr;
}

bool fail(const std::string& why) {
    g_failures.push_back(why);
    say("FAILED: " + why);
    return false;
}

std::string tomorrow_iso() { return QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString(); }

bool card_shows(CalendarPage* page, const QString& text) {
    QWidget* card = page->day_widget(QDate::currentDate().addDays(1));
    if (!card) return false;
    for (QLabel* l : card->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    auto* page = w->findChild<CalendarPage*>();
    if (!page) return fail("no Calendar page");
    if (QWidget* chat = w->chat_widget()) chat->hide();
    test::shots::settle(500);

    int index = -1;
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == QStringLiteral("Calendar")) index = i;
    auto* nav = w->tabs()->tabBar();
    click_at(nav->mapToGlobal(nav->tabRect(index).center()));
    if (!wait_for([&] { return w->tabs()->currentIndex() == index && page->isVisible(); }, 3000))
        return fail("a click on Calendar in the rail did not show the Calendar");
    say("the Calendar is up");

    if (g_phase == "again") {
        // A Sunday's tomorrow is in the next week.
        const QDate tomorrow = QDate::currentDate().addDays(1);
        if (!page->day_widget(tomorrow)) page->select(tomorrow);
        if (!wait_for([&] { return card_shows(page, QStringLiteral("Write the outline")); }, 3000))
            return fail("after the restart tomorrow's card does not show the mission");
        say("after the restart tomorrow's card shows Write the outline");
        return true;
    }

    click(page->plan_tomorrow_button());
    if (!wait_for([&] { return page->mission_edit() && page->mission_edit()->hasFocus(); }, 3000))
        return fail("Plan tomorrow did not put the cursor in tomorrow's mission line");
    type(QStringLiteral("Write the outline"));
    key(QStringLiteral("Tab"));
    if (!wait_for([&] { return page->task_field() && page->task_field()->hasFocus(); }, 3000))
        return fail("Tab did not reach the add field");
    type(QStringLiteral("Draft intro"));
    key(QStringLiteral("Return"));
    test::shots::settle(500);

    QFile f(QString::fromStdString(g_root + "/data/missions.json"));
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

    // The add field scrolled the page down; the wheel brings the bar back.
    const QPoint middle = page->mapToGlobal(page->rect().center());
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()), QString::number(middle.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("15"), QStringLiteral("--delay"),
         QStringLiteral("20"), QStringLiteral("4")});
    test::shots::settle(400);
    click(page->month_button());
    if (!wait_for([&] { return page->mode() == QStringLiteral("month"); }, 3000)) return fail("Month did not switch");
    const QDate before = page->anchor();
    click(page->next_button());
    if (!wait_for([&] { return page->anchor() != before && page->anchor().day() == 1; }, 3000))
        return fail("Next did not move the month");
    say("Month and Next: " + page->range_label()->text().toStdString());
    return true;
}

void run_driver() {
    const bool ok = drive() && g_failures.empty();
    say(ok ? "PASSED" : "FAILED");
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void poll() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    Dashboard* w = main_window();
    if (QThread::currentThread()->loopLevel() >= 1 && w && w->isVisible()) {
        QTimer::singleShot(500, qApp, run_driver);
        return;
    }
    if (since.elapsed() > 120000) {
        say("FAILED: the program did not come up");
        return;
    }
    QTimer::singleShot(200, qApp, poll);
}

void arm_driver() { QTimer::singleShot(300, qApp, poll); }

}  // namespace

int main(int argc, char** argv) {
    const char* root = std::getenv("ORVANE_CALENDAR_E2E_ROOT");
    if (root && *root) {
        g_root = root;
        const char* phase = std::getenv("ORVANE_CALENDAR_E2E_PHASE");
        g_phase = phase ? phase : "plan";
        qAddPreRoutine(arm_driver);
    }
    return app::program_main(argc, argv);
}
