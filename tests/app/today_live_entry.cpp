// The whole program on a private X display with a driver inside it that
// plays the person with xdotool.  The data folder holds three finished days
// before today and today's record with its events; two small programs are
// open beside it.  The driver waits for the Today page to show the streak
// chip, both programs under Open apps, the feed's rows and "● Active" in
// the header, then clicks NUDGES SENT and finds its panel open.  It prints
// "today live e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_TODAY_LIVE_E2E_APPS set it is the program as it ships.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "fakes/event_wait.h"
#include "fakes/screenshots.h"
#include "fakes/tool_run.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/stat_breakdown/stat_breakdown.h"
#include "gui/day/streak_chip/streak_chip.h"
#include "gui/day/today/activity_feed.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/today_page.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;

QStringList g_apps;
std::vector<std::string> g_failures;

void live_say(const std::string& s) {
    std::printf("today live e2e: %s\n", s.c_str());
    std::fflush(stdout);
}

bool live_wait(const std::function<bool()>& ok, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (ok()) return true;
        orvane::test::run_events_once();
    }
    return ok();
}

bool live_fail(const std::string& why) {
    g_failures.push_back(why);
    live_say("FAILED: " + why);
    return false;
}

Dashboard* live_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dashboard*>(w)) return d;
    return nullptr;
}

QStringList open_rows(gui::today::TodayPage* today) {
    QStringList out;
    for (const auto& row : today->open_apps_card()->rows())
        if (row) out << row->toolTip();
    return out;
}

bool live_drive() {
    Dashboard* w = nullptr;
    if (!live_wait([&] { return (w = live_window()) && w->isVisible() && w->tabs(); }, 20000))
        return live_fail("the main window did not come up");
    if (QWidget* chat = w->chat_widget()) chat->hide();
    auto* today = w->findChild<gui::today::TodayPage*>();
    if (!today) return live_fail("no Today page");

    if (!live_wait([&] { return today->streak_chip()->isVisible(); }, 5000)) return live_fail("no streak chip");
    if (today->streak_chip()->text() != QStringLiteral("3 days running"))
        return live_fail("the chip reads " + today->streak_chip()->text().toStdString());
    live_say("the chip reads 3 days running");

    if (!live_wait(
            [&] {
                const QStringList rows = open_rows(today);
                return std::all_of(g_apps.begin(), g_apps.end(), [&](const QString& a) { return rows.contains(a); });
            },
            15000))
        return live_fail("Open apps lists " + open_rows(today).join(QStringLiteral(", ")).toStdString());
    live_say("both programs are under Open apps");

    QListWidget* feed = today->activity_feed()->list();
    bool seen = false;
    for (int i = 0; i < feed->count(); ++i)
        if (feed->item(i)->text().endsWith(QStringLiteral("Writing the summary    \u00d72"))) seen = true;
    if (!seen) return live_fail("the feed does not show today's folded rows");
    live_say("the feed shows today's rows");

    auto* word = w->header_parts().status_dot.data();
    if (!word || word->label_text() != QStringLiteral("Active") || !word->isVisible())
        return live_fail("the status word reads " + (word ? word->text().toStdString() : std::string("nothing")));
    live_say("the header says Active");

    QFrame* card = today->card_nudges();
    today->today_scroll()->ensureWidgetVisible(card, 40, 80);
    test::shots::settle(300);
    const QPoint at = card->mapToGlobal(QPoint(24, 14));
    test::run_tool_and_wait(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
                            10000);
    auto* details = today->stat_opener()->details(QStringLiteral("nudges"));
    if (!live_wait([&] { return details && details->isVisible(); }, 3000))
        return live_fail("a click on NUDGES SENT did not open its panel");
    if (details->row_count() != 2) return live_fail("the panel lists " + std::to_string(details->row_count()));
    live_say("NUDGES SENT opened with both nudges");
    return true;
}

void live_run() {
    const bool ok = live_drive() && g_failures.empty();
    live_say(ok ? "PASSED" : "FAILED");
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void live_poll() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    Dashboard* w = live_window();
    if (QThread::currentThread()->loopLevel() >= 1 && w && w->isVisible()) {
        QTimer::singleShot(500, qApp, live_run);
        return;
    }
    if (since.elapsed() > 120000) {
        live_say("FAILED: the program did not come up");
        return;
    }
    QTimer::singleShot(200, qApp, live_poll);
}

void live_arm() { QTimer::singleShot(300, qApp, live_poll); }

}  // namespace

int main(int argc, char** argv) {
    const char* apps = std::getenv("ORVANE_TODAY_LIVE_E2E_APPS");
    if (apps && *apps) {
        g_apps = QString::fromUtf8(apps).split(QLatin1Char(','), Qt::SkipEmptyParts);
        qAddPreRoutine(live_arm);
    }
    app::BootOptions options;
    options.shell = test::entry_shell();
    return app::program_main(argc, argv, options);
}
