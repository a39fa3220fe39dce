// The driver the whole-program runs share: the program as it ships, plus,
// when the run's variable is set, a driver armed before the event loop
// starts.  It waits until the loop runs with the main window up, plays the
// person with xdotool (real pointer and key events through the X server),
// prints "<name> e2e: PASSED" or its failures, and quits the program.
#pragma once

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRect>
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
#include "gui/window/shell/tray.h"

namespace orvane::test::e2e {

struct Driver {
    std::string name;  // "clock" prints "clock e2e: …"
    std::string root;  // the run's variable: its temporary home
    std::function<bool()> drive;
    std::function<void()> before_quit;
    int settle_ms = 200;      // after a click or typed words
    int key_settle_ms = 200;  // after a key
    std::vector<std::string> failures;
};

inline Driver& driver() {
    static Driver d;
    return d;
}

inline void say(const std::string& s) {
    std::printf("%s e2e: %s\n", driver().name.c_str(), s.c_str());
    std::fflush(stdout);
}

inline bool fail(const std::string& why) {
    driver().failures.push_back(why);
    say("FAILED: " + why);
    return false;
}

// Runs events until `ok` holds or `ms` went by.
inline bool wait_for(const std::function<bool()>& ok, int ms) { return orvane::test::run_events_until(ok, ms); }

// The floating companion comes up in its turn among the start's asks, a
// moment after the window: waits for it (at most 5 s), then puts it away,
// so it never lands over what the run clicks.
inline void put_companion_away(gui::dashboard::Dashboard* w) {
    if (!w) return;
    wait_for([&] { return w->chat_widget() && w->chat_widget()->isVisible(); }, 5000);
    if (QWidget* chat = w->chat_widget()) chat->hide();
}

// Runs a tool and returns what it printed.  `serving`: this program keeps
// serving its events meanwhile (xclip asks it for the clipboard's content).
// Never through QProcess's blocking wait (fakes/tool_run.h says why).
inline QString run_tool(const QString& tool, const QStringList& args, bool serving = false) {
    const auto events = [] { orvane::test::run_events_once(); };
    const ToolResult r = run_tool_and_wait(tool, args, 10000, serving ? std::function<void()>(events) : nullptr);
    return QString::fromStdString(r.out);
}

inline void xdo(const QStringList& args, bool serving = false) { run_tool(QStringLiteral("xdotool"), args, serving); }

inline void click_at(const QPoint& global, bool serving = false) {
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")},
        serving);
    shots::settle(driver().settle_ms);
}

inline void click(QWidget* w, bool serving = false) { click_at(w->mapToGlobal(w->rect().center()), serving); }

// Runs events until the widget has stood at one place on the screen for
// 150 ms (at most `max_ms`): the pages glide after a wheel notch, and a
// click aimed at a widget still gliding lands beside it.  False once the
// widget is gone.
inline bool sit_still(const QPointer<QWidget>& w, int max_ms = 3000) {
    QElapsedTimer t;
    t.start();
    QElapsedTimer still;
    still.start();
    QPoint at = w ? w->mapToGlobal(QPoint(0, 0)) : QPoint();
    while (w && t.elapsed() < max_ms) {
        shots::settle(30);
        if (!w) break;
        const QPoint now = w->mapToGlobal(QPoint(0, 0));
        if (now != at) {
            at = now;
            still.restart();
        } else if (still.elapsed() >= 150) {
            return true;
        }
    }
    return !w.isNull();
}

// Turns the wheel over the viewport until the widget is wholly in view and
// still, as a person scrolls to what they want to click.  A redraw may
// replace the widget meanwhile: then it is gone and the caller looks again.
inline bool wheel_into_view(QWidget* viewport, const QPointer<QWidget>& w) {
    for (int i = 0; i < 60 && w; ++i) {
        if (!sit_still(w)) return false;
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        if (viewport->rect().contains(r)) return true;
        const QPoint at = viewport->mapToGlobal(viewport->rect().center());
        // No --sync: the pointer is often already there, and xdotool would
        // wait for a move that never comes.
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             r.top() < 0 ? QStringLiteral("4") : QStringLiteral("5")});
        shots::settle(60);
    }
    return false;
}

inline void type(const QString& text) {
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    shots::settle(driver().settle_ms);
}

inline void key(const QString& k) {
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
    shots::settle(driver().key_settle_ms);
}

inline gui::dashboard::Dashboard* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<gui::dashboard::Dashboard*>(w)) return d;
    return nullptr;
}

// A shown push button with exactly this text.
inline QPushButton* button_in(QWidget* w, const QString& text) {
    if (!w) return nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// The tray menu's Quit, as a person picks it.  False when there is no
// tray menu with it.
inline bool quit_from_tray() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top))
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromLatin1(gui::shell::kQuit)) {
                    a->trigger();
                    return true;
                }
    return false;
}

namespace detail {

inline void run_driver() {
    Driver& d = driver();
    const bool ok = d.drive() && d.failures.empty();
    say(ok ? "PASSED" : "FAILED");
    if (d.before_quit) d.before_quit();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

// The driver starts once the program runs its event loop with the window
// up (the start-up itself turns the loop by hand before that).
inline void poll() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    gui::dashboard::Dashboard* w = main_window();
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

inline void arm() { QTimer::singleShot(300, qApp, poll); }

}  // namespace detail

// The program's main: with `root_variable` set in the environment, the
// driver `d` runs inside it (its `root` is the variable's value) and the
// start-up takes `options` (the program as it ships without it).  Either
// way the shell's bridge, usage counter and staged restore are the test
// entry's (`options` may bring its own restore).
inline int run_program(int argc, char** argv, const char* root_variable, Driver d,
                       app::BootOptions options = {}) {
    const ShellServices entry = entry_shell();
    if (!options.shell.bridge_main) options.shell.bridge_main = entry.bridge_main;
    if (!options.shell.track) options.shell.track = entry.track;
    if (!options.shell.apply_pending_restore) options.shell.apply_pending_restore = entry.apply_pending_restore;
    const char* root = std::getenv(root_variable);
    if (root && *root) {
        d.root = root;
        driver() = std::move(d);
        qAddPreRoutine(detail::arm);
        return app::program_main(argc, argv, options);
    }
    app::BootOptions as_shipped;
    as_shipped.shell = entry_shell();
    return app::program_main(argc, argv, as_shipped);
}

}  // namespace orvane::test::e2e
