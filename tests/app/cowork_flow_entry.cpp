// The whole program on a private X display with a driver inside it that
// plays the person with xdotool: it clicks the header's Co-work pill, types
// "Write the report" into the start form, picks 25 min and starts; the
// companion window shows the banner at 25:00 and the header's timer pill
// names the session; End in the banner leaves cowork.json with the session
// abandoned and timers.json with its mirror stopped.  Then Break on the
// Today page and "Quiet me down" in the calm-down form pause the program for
// about 1800 s.  The forms are modal, so the driver is a list of steps a
// timer polls (it keeps running inside their event loops) and xdotool runs
// beside the program.  It prints "cowork flow e2e: PASSED" or its
// failures, then quits the program.
//
// Without ORVANE_COWORK_FLOW_E2E set it is the program as it ships.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/settings.h"
#include "data/cowork.h"
#include "data/timers.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/companion_chat/cowork_forms/duration_picker.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "gui/day/today/today_page.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;

void flow_say(const std::string& s) {
    std::printf("cowork flow e2e: %s\n", s.c_str());
    std::fflush(stdout);
}

Dashboard* flow_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dashboard*>(w)) return d;
    return nullptr;
}

gui::chat::ChatWidget* flow_chat(Dashboard* w) {
    return w ? qobject_cast<gui::chat::ChatWidget*>(w->chat_widget()) : nullptr;
}

// xdotool beside the program: the forms' own event loops keep running.
void xdo(const QStringList& args) { QProcess::startDetached(QStringLiteral("xdotool"), args); }

void click_on(QWidget* target) {
    const QPoint at = target->mapToGlobal(target->rect().center());
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

// A button in a window that may sit under another one (the companion
// window comes forward as a start ask on its own time, and on a loaded
// machine that can be after the main window was raised over it): the
// window is raised first, and what the point is over is said when it is
// not the button, so a miss leaves a trace in the log.
void click_on_raised(QWidget* target) {
    QWidget* top = target->window();
    top->raise();
    top->activateWindow();
    const QPoint at = target->mapToGlobal(target->rect().center());
    QWidget* over = QApplication::widgetAt(at);
    if (over != target && !target->isAncestorOf(over))
        flow_say(std::string("note: the click point is over ") +
                 (over ? over->metaObject()->className() : "no window of the program"));
    if (QWidget* popup = QApplication::activePopupWidget())
        flow_say(std::string("note: a popup is open: ") + popup->metaObject()->className());
    if (QWidget* modal = QApplication::activeModalWidget())
        flow_say(std::string("note: a modal window is open: ") + modal->metaObject()->className());
    if (!target->isEnabled() || !target->isVisible()) flow_say("note: the button is disabled or hidden");
    xdo({QStringLiteral("windowraise"), QString::number(top->winId()), QStringLiteral("mousemove"),
         QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}

QPushButton* button_with(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

json file_json(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return json();
    try {
        return json::parse(f.readAll().toStdString());
    } catch (...) {
        return json();
    }
}

// One step: `ready` is polled until it holds (or the step's time runs
// out), then `act` runs once.  `again`, when given, runs every few seconds
// while the step waits: a click sent while a loaded machine was still
// placing the window can land beside its button, so a waiting step may
// send it again (it checks itself that the click is still wanted).
struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
    int timeout_ms = 15000;
    std::function<void()> again = {};
};

std::vector<Step> g_steps;
std::size_t g_at = 0;
QElapsedTimer g_step_clock;
int g_again_sent = 0;
std::string g_failure;

void finish(bool ok) {
    flow_say(ok ? "PASSED" : "FAILED: " + g_failure);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void poll() {
    if (g_at >= g_steps.size()) return finish(true);
    Step& s = g_steps[g_at];
    bool ready = false;
    try {
        ready = s.ready();
    } catch (...) {
        ready = false;
    }
    if (ready) {
        flow_say(s.name);
        if (s.act) s.act();
        ++g_at;
        g_again_sent = 0;
        g_step_clock.restart();
    } else if (g_step_clock.elapsed() > s.timeout_ms) {
        g_failure = s.name + " did not happen";
        return finish(false);
    } else if (s.again && g_step_clock.elapsed() > 3000 * (g_again_sent + 1)) {
        ++g_again_sent;
        s.again();
    }
    QTimer::singleShot(150, qApp, poll);
}

void build_steps() {
    auto* w = flow_window();
    g_steps.push_back({"the window is up",
                       [w] { return w && w->isVisible() && flow_chat(w) && w->header_parts().cowork_main_btn; },
                       [w] {
                           flow_chat(w)->hide();
                           w->resize(1400, 860);
                           w->show_and_raise();
                       },
                       60000});
    g_steps.push_back({"the Co-work pill is pressed", [w] { return w->header_parts().cowork_main_btn->isVisible(); },
                       [w] { click_on(w->header_parts().cowork_main_btn); }});
    const auto start_form = [] {
        return qobject_cast<gui::cowork_forms::CoworkStartDialog*>(QApplication::activeModalWidget());
    };
    g_steps.push_back({"the start form opens",
                       [start_form] { return start_form() && start_form()->isVisible(); },
                       [start_form] {
                           QLineEdit* intent = start_form()->intent_input();
                           const QPoint at = intent->mapToGlobal(intent->rect().center());
                           xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1"),
                                QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("type"),
                                QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Write the report")});
                       },
                       15000,
                       [w, start_form] {
                           // The pill's press landed while the window was still being placed.
                           if (!start_form() && !QApplication::activeModalWidget())
                               click_on(w->header_parts().cowork_main_btn);
                       }});
    g_steps.push_back({"the intent is typed",
                       [start_form] {
                           return start_form() && start_form()->intent_input()->text() == QStringLiteral("Write the report");
                       },
                       [start_form] {
                           for (QPushButton* chip : start_form()->duration()->chips())
                               if (chip->text() == QStringLiteral("25 min")) click_on(chip);
                       }});
    g_steps.push_back({"25 min is picked",
                       [start_form] { return start_form() && start_form()->selected_duration() == 25; },
                       [start_form] {
                           click_on(button_with(start_form(), QString::fromLatin1(gui::cowork_forms::kCoworkAccept)));
                       }});
    g_steps.push_back({"the banner shows 25:00",
                       [w] {
                           auto* chat = flow_chat(w);
                           const auto running = w->stores().cowork_store->active();
                           // The banner reads 25:00 in the session's first second.
                           return running && running->intent == "Write the report" &&
                                  running->duration_minutes == 25 && chat->is_cowork_active() &&
                                  chat->cowork_banner()->isVisible() &&
                                  chat->cowork_time_label()->text() ==
                                      gui::chat::ChatWidget::cowork_time_text(running->remaining_seconds()) &&
                                  running->elapsed_now() < 60;
                       },
                       {}});
    g_steps.push_back({"the header's timer pill names the session",
                       [w] {
                           auto* pill = w->findChild<gui::timer_pill::TimerPill*>();
                           return pill && pill->name_label()->text() == QStringLiteral("Co-work: Write the report");
                       },
                       {}});
    // The companion window slides in, and the start ask for the companion
    // can come now and slide it in again: a click aimed while it moves lands
    // beside End, once on the shrink button.  End is pressed once the window
    // stood still between two looks and End is under its own centre.
    g_steps.push_back({"the companion window stands still with End in reach",
                       [w] {
                           static QRect last;
                           auto* chat = flow_chat(w);
                           const QRect now = chat->geometry();
                           const bool still = chat->isVisible() && now == last;
                           last = now;
                           QPushButton* end = chat->cowork_end_button();
                           const QPoint at = end->mapToGlobal(end->rect().center());
                           return still && end->isVisible() && QApplication::widgetAt(at) == end;
                       },
                       [w] { click_on_raised(flow_chat(w)->cowork_end_button()); }});
    g_steps.push_back({"End ends the session as abandoned and stops its mirror",
                       [w] {
                           CoworkStore* cowork = w->stores().cowork_store;
                           TimerStore* timers = w->stores().timer_store;
                           if (cowork->active()) return false;
                           cowork->flush();
                           timers->flush();
                           const json sessions = file_json(cowork->path());
                           const json saved = file_json(timers->path());
                           bool abandoned = false, stopped = false;
                           for (const json& s : sessions.value("sessions", json::array()))
                               abandoned |= get_str(s, "intent") == "Write the report" && get_str(s, "status") == "abandoned";
                           for (const json& t : saved.value("timers", json::array()))
                               stopped |= get_str(t, "preset") == "cowork" && get_str(t, "outcome") == "stopped" &&
                                          get_num(t, "ended_at") > 0;
                           return abandoned && stopped;
                       },
                       [w] {
                           flow_chat(w)->hide();
                           w->show_and_raise();
                       },
                       15000,
                       [w] {
                           if (!w->stores().cowork_store->active()) return;
                           auto* chat = flow_chat(w);
                           flow_say(std::string("note: End again; the companion window is ") +
                                    (chat->isVisible() ? "shown" : "hidden") + ", " +
                                    (chat->is_cowork_active() ? "with" : "without") + " its session, " +
                                    (chat->isActiveWindow() ? "active" : "not active") + ", mode " +
                                    chat->mode().toStdString() + ", pill " +
                                    (chat->cowork_pill() && chat->cowork_pill()->isVisible() ? "shown" : "not shown") +
                                    ", bubble " + (chat->bubble() && chat->bubble()->isVisible() ? "shown" : "not shown"));
                           // A click that still went to the shrink button left the
                           // session on the pill, which has its own End.
                           gui::chat::CoworkPill* pill = chat->cowork_pill();
                           if (!chat->isVisible() && pill && pill->isVisible()) return click_on_raised(pill->end_button());
                           click_on_raised(chat->cowork_end_button());
                       }});
    g_steps.push_back({"Break is pressed",
                       [w] {
                           auto* today = w->findChild<gui::today::TodayPage*>();
                           return today && today->break_btn() && today->break_btn()->isVisible() && w->isActiveWindow();
                       },
                       [w] { click_on(w->findChild<gui::today::TodayPage*>()->break_btn()); }});
    const auto calm_form = [] {
        return qobject_cast<gui::cowork_forms::CalmDownDialog*>(QApplication::activeModalWidget());
    };
    g_steps.push_back({"the calm-down form opens", [calm_form] { return calm_form() && calm_form()->isVisible(); },
                       [calm_form] {
                           click_on(button_with(calm_form(), QString::fromLatin1(gui::cowork_forms::kCalmAccept)));
                       }});
    g_steps.push_back({"Quiet me down pauses for about 1800 s", [w] {
                           const double ahead = settings::pause_until.get(*w->config()) - orvane::now();
                           return !QApplication::activeModalWidget() && ahead > 1700 && ahead <= 1800 &&
                                  settings::pause_reason.get(*w->config()) == "calm down";
                       }});
}

void arm() {
    QTimer::singleShot(300, qApp, [] {
        static QElapsedTimer since;
        if (!since.isValid()) since.start();
        std::function<void()> wait_up;
        wait_up = [] {
            Dashboard* w = flow_window();
            if (QThread::currentThread()->loopLevel() >= 1 && w && w->isVisible()) {
                build_steps();
                g_step_clock.start();
                QTimer::singleShot(500, qApp, poll);
                return;
            }
            if (since.elapsed() > 120000) return flow_say("FAILED: the program did not come up");
            QTimer::singleShot(200, qApp, [] { arm(); });
        };
        wait_up();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* on = std::getenv("ORVANE_COWORK_FLOW_E2E"); on && *on) qAddPreRoutine(arm);
    app::BootOptions options;
    options.shell = test::entry_shell();
    return app::program_main(argc, argv, options);
}
