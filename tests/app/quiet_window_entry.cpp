// The whole program on a private X display, left alone on its Today page:
// a driver inside it counts every paint and layout request the program's
// widgets receive over five seconds, at the size a first start opens at,
// on the Calendar, Settings, Notes and Brain Dump pages at that size, at
// the narrowest size the window allows (the header collapses words there)
// and minimised; and on Start your day with the cursor in its mission box,
// where every blink of the caret must repaint the caret alone.  An untouched window has next to nothing to draw;
// a widget that answers its own layout request or resize with another
// change keeps the loop turning and shows here as hundreds a second.  The
// driver prints "quiet window e2e: PASSED" or its failures, and the counts
// with the widgets that took the most, then quits the program.
//
// Without ORVANE_QUIET_WINDOW_E2E_ROOT set it is the program as it ships.
// ORVANE_QUIET_WINDOW_WATCH_MS and ORVANE_QUIET_WINDOW_SETTLE_MS lengthen
// the watch and the wait before it, to look for what still draws (the
// bounds are then scaled to the watch); ORVANE_QUIET_WINDOW_TRACE=1 prints
// every paint (with its rectangle) and layout request the watch counts,
// with the widget's parents, to standard error.
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <cstdio>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "e2e_driver.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/today/today_page.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/toolkit/surfaces/toast.h"

namespace {

using namespace orvane;
using namespace orvane::test::e2e;

// Over five seconds of an untouched window: a label that changes now and
// then repaints itself and what lies under it, a few dozen paints at most;
// a loop turning once per pass of the event loop counts in the thousands.
constexpr int kWatchMs = 5000;
constexpr int kMostPaints = 60;
constexpr int kMostLayouts = 30;

int env_ms(const char* name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

class EventCount : public QObject {
public:
    int paints = 0;
    int layouts = 0;
    QHash<QString, int> by_widget;
    const bool trace = qEnvironmentVariableIsSet("ORVANE_QUIET_WINDOW_TRACE");

    static void print(QWidget* w, QEvent* event) {
        QString line = QTime::currentTime().toString(QStringLiteral("mm:ss.zzz ")) +
                       QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
        if (event->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            line += QStringLiteral(" paint %1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
        } else {
            line += QStringLiteral(" layout");
        }
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            line += QStringLiteral(" < ") + QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') +
                    p->objectName();
        std::fprintf(stderr, "quiet window trace: %s\n", qPrintable(line));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::Paint && t != QEvent::LayoutRequest) return false;
        if (!watched->isWidgetType()) return false;
        (t == QEvent::Paint ? paints : layouts) += 1;
        if (trace) print(static_cast<QWidget*>(watched), event);
        const QString name = watched->objectName().isEmpty() ? QString() : QLatin1Char('#') + watched->objectName();
        by_widget[QString::fromLatin1(watched->metaObject()->className()) + name +
                  (t == QEvent::Paint ? QStringLiteral(" paint") : QStringLiteral(" layout"))] += 1;
        return false;
    }

    std::string busiest() const {
        std::vector<std::pair<int, QString>> rows;
        for (auto it = by_widget.begin(); it != by_widget.end(); ++it) rows.emplace_back(it.value(), it.key());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::string out;
        for (std::size_t i = 0; i < rows.size() && i < 12; ++i)
            out += (i ? ", " : "") + rows[i].second.toStdString() + " " + std::to_string(rows[i].first);
        return out.empty() ? std::string("none") : out;
    }
};

// Counts over the watch with nothing touched; false when past the bounds.
// A burst of the start-up's own late work on a loaded machine passes once:
// past the bounds, a second watch decides (a loop is past them in both).
bool watch_untouched(const std::string& state) {
    const int watch = env_ms("ORVANE_QUIET_WINDOW_WATCH_MS", kWatchMs);
    const double scale = static_cast<double>(watch) / kWatchMs;
    for (int round = 0; round < 2; ++round) {
        EventCount count;
        qApp->installEventFilter(&count);
        test::shots::settle(watch);
        qApp->removeEventFilter(&count);
        say(state + ": " + std::to_string(count.paints) + " paints, " + std::to_string(count.layouts) +
            " layout requests in " + std::to_string(watch / 1000) + " s (busiest: " + count.busiest() + ")");
        if (count.paints <= kMostPaints * scale && count.layouts <= kMostLayouts * scale) return true;
    }
    return fail(state + ": the untouched window keeps drawing or laying out");
}

// Every paint over a watch, with the widget it went to.
class PaintLog : public QObject {
public:
    std::vector<std::pair<QPointer<QWidget>, QRect>> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            paints.emplace_back(static_cast<QWidget*>(watched), static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// Start your day with the cursor in its mission box: each blink of the
// caret repaints the caret's rectangle of the box's text area and nothing
// else (not the card, the page or the window under it).  The watch ends
// before the caret rests after its quiet spell.
bool caret_blinks_alone(gui::dashboard::Dashboard* w) {
    gui::day_page::DayPages* pages = gui::day_page::day_pages_of(*w);
    gui::day_page::OpenRequest request;
    request.mode = QStringLiteral("new");
    if (!pages || !pages->open_day_page(request)) return fail("Start your day did not open");
    QPlainTextEdit* box = nullptr;
    wait_for([&] {
        for (auto* e : w->findChildren<QPlainTextEdit*>(QStringLiteral("formIntentInput")))
            if (e->isVisible()) box = e;
        return box != nullptr;
    }, 5000);
    if (!box) return fail("Start your day shows no mission box");
    w->activateWindow();
    box->setFocus(Qt::MouseFocusReason);
    if (!wait_for([&] { return box->hasFocus(); }, 5000)) return fail("the mission box did not take the cursor");
    test::shots::settle(600);
    PaintLog log;
    qApp->installEventFilter(&log);
    test::shots::settle(2600);
    qApp->removeEventFilter(&log);
    const QRect caret = box->cursorRect();
    int blinks = 0;
    for (const auto& [widget, rect] : log.paints) {
        if (widget != box->viewport()) {
            const QString name = widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                                              widget->objectName()
                                        : QStringLiteral("a widget gone since");
            return fail("a blink of the caret repainted " + name.toStdString());
        }
        // The caret's rectangle as the text control repaints it: the caret
        // and a few pixels either side of it.
        if (rect.width() > caret.width() + 16 || rect.height() > caret.height() + 8)
            return fail("a blink repainted " + std::to_string(rect.width()) + "x" + std::to_string(rect.height()) +
                        " of the box, more than its caret");
        ++blinks;
    }
    if (blinks < 2) return fail("the caret did not blink (" + std::to_string(blinks) + " paints)");
    say("each of " + std::to_string(blinks) + " blinks repainted the caret's rectangle of the mission box alone");
    pages->close_day_page();
    return true;
}

bool drive() {
    gui::dashboard::Dashboard* w = main_window();
    if (!w) return fail("no main window");
    auto* today = w->findChild<gui::today::TodayPage*>();
    if (!wait_for([&] { return today && today->isVisible(); }, 10000)) return fail("the Today page is not shown");
    // What the start-up still does in its first seconds is not the window
    // at rest.
    test::shots::settle(env_ms("ORVANE_QUIET_WINDOW_SETTLE_MS", 3000));
    const std::string size = std::to_string(w->width()) + "x" + std::to_string(w->height());
    bool ok = watch_untouched("on Today at " + size);
    // The other pages a person leaves open.  Each is built the first time it
    // shows, and a page's first show may bring a notice: the watch starts
    // once no notice is up (a notice fading redraws the page under it).
    for (const char* page : {"Calendar", "Settings", "Notes", "Brain Dump"}) {
        if (!w->switch_to_tab(QString::fromLatin1(page))) return fail(std::string("no page ") + page);
        test::shots::settle(1500);
        wait_for([] {
            for (QWidget* t : QApplication::allWidgets())
                if (qobject_cast<gui::surfaces::Toast*>(t) && t->isVisible()) return false;
            return true;
        }, 15000);
        test::shots::settle(1000);
        ok = watch_untouched(std::string("on ") + page + " at " + size) && ok;
    }
    w->switch_to_tab(QStringLiteral("Today"));
    test::shots::settle(1000);
    ok = caret_blinks_alone(w) && ok;
    test::shots::settle(1000);

    w->resize(gui::dashboard::kMinimumWidth, gui::dashboard::kMinimumHeight);
    if (!wait_for([&] { return w->width() == gui::dashboard::kMinimumWidth; }, 5000))
        return fail("the window did not take its narrowest size");
    test::shots::settle(1500);
    const int collapsed = w->header_parts().header_chrome ? w->header_parts().header_chrome->collapsed_count() : 0;
    say("the header has " + std::to_string(collapsed) + " controls collapsed at the narrowest size");
    ok = watch_untouched("on Today at the narrowest size") && ok;

    // On a loaded machine the window manager can miss one request, so the
    // run asks again every two seconds until the window is minimised.
    bool minimised = false;
    for (int ask = 0; ask < 10 && !minimised; ++ask) {
        xdo({QStringLiteral("windowminimize"), QString::number(w->winId())});
        minimised = wait_for([&] { return w->isMinimized(); }, 2000);
    }
    if (!minimised) return fail("the window did not minimise");
    test::shots::settle(1000);
    ok = watch_untouched("minimised") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "quiet window";
    d.drive = drive;
    return run_program(argc, argv, "ORVANE_QUIET_WINDOW_E2E_ROOT", std::move(d));
}
