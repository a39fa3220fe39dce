// The program as it ships, with a driver inside it that uses the very
// objects the start-up made (not slots a test filled) to check what their
// wiring does.  ORVANE_WIRING_E2E_ROOT set: the driver runs the scenario
// named in ORVANE_WIRING_SCENARIO, prints "wiring e2e: PASSED" or its
// failures and quits.  Without it this is the program as it ships.
//
//   wipe    Delete all data with agent access on: the server stops (and
//           its port closes) before the first file goes.
//   asks    A signed-out person with sync on gets the sync-stuck capsule;
//           "Take me there" of the no-mission capsule puts the cursor in
//           the add-task field.
//   tray    The tray's launch mode shows in Settings at once; its Brain
//           Dump entry puts the cursor in the capture box.
//   wizard  A first run: the wizard offers the browser extension and its
//           button opens the browser picker.
//   hidden  A start into the tray: the window, never shown, runs no
//           overview tick; its first show starts the blocks planned for now.
//   alarm   The Clock panel cannot be built: an alarm still rings.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "clock_wiring.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "e2e_driver.h"
#include "fakes/event_wait.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/window/dashboard/real_ui_ports.h"
#include "gui/window/dashboard/neighbours.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "gui/preferences/get_extension/get_extension_dialog.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/window/shell/tray.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace {

using namespace orvane;
using orvane::test::e2e::fail;
using orvane::test::e2e::main_window;
using orvane::test::e2e::say;
using orvane::test::e2e::wait_for;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The program's own ports; while a scenario waits for the browser picker,
// the picker is noted and closed instead of run, and while `quiet_alerts`
// is set a notice is taken as read without showing.
class Ports final : public gui::dashboard::RealUiPorts {
public:
    bool* picker = nullptr;
    bool quiet_alerts = false;
    void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok) override {
        if (!quiet_alerts) RealUiPorts::alert(parent, title, body, ok);
    }
    int run_dialog(QDialog& dialog) override {
        if (picker && qobject_cast<gui::get_extension::GetExtensionDialog*>(&dialog)) {
            *picker = true;
            return static_cast<int>(QDialog::Rejected);
        }
        return RealUiPorts::run_dialog(dialog);
    }
};
Ports g_ports;

// The tray's menu: the top-level menu holding "When I log in".
QMenu* tray_menu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            for (QAction* a : menu->actions())
                if (a->menu() && a->text() == QString::fromLatin1(gui::shell::kLogonMenu)) return menu;
    return nullptr;
}

QAction* action_titled(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == text) return a;
        if (QAction* inner = a->menu() ? action_titled(a->menu(), text) : nullptr) return inner;
    }
    return nullptr;
}

gui::surfaces::DesktopCapsule* capsule_saying(const QString& text) {
    for (gui::surfaces::DesktopCapsule* c : gui::surfaces::capsule_stack())
        if (c && c->text_label() && c->text_label()->text() == text) return c;
    return nullptr;
}

// Whether something answers on the loopback port.
bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return up;
}

bool wipe() {
    gui::dashboard::Dashboard* w = main_window();
    const int port = std::atoi(env("ORVANE_WIRING_PORT").c_str());
    if (!wait_for([&] { return answers(port); }, 10000)) return fail("agent access was not listening before the wipe");
    say("agent access listens on its port");
    g_ports.quiet_alerts = true;
    gui::dashboard::perform_wipe(*w);
    g_ports.quiet_alerts = false;
    if (answers(port)) return fail("the agent port still answers after the wipe");
    say("the agent port is closed after the wipe");
    return true;
}

bool asks() {
    gui::dashboard::Dashboard* w = main_window();
    const auto& previews = gui::dev_tools::preview_services(*w);
    if (!previews.daily_reminder) return fail("the window holds no once-a-day asks");
    // The sync-stuck ask, by its own rule (not forced).
    if (!previews.daily_reminder("sync_stuck", false)) return fail("a signed-out person with sync on was not asked");
    if (!capsule_saying(QString::fromLatin1(gui::startup_appearance::SYNC_SIGNED_OUT_TEXT)))
        return fail("the sync-stuck capsule does not say the signed-out words");
    say("the sync-stuck capsule shows for a signed-out person with sync on");
    // "Take me there": Today, and the cursor in the add-task field.
    w->switch_to_tab(QStringLiteral("Settings"));
    if (QWidget* f = w->focusWidget()) f->clearFocus();
    gui::today::TodayPage* today = gui::today::today_page_of(*w);
    if (!today || !today->add_task_input()) return fail("no add-task field");
    if (w->focusWidget() == today->add_task_input()) return fail("the add-task field kept the cursor");
    if (!previews.daily_reminder("no_mission", true)) return fail("the no-mission capsule did not show");
    auto* capsule = capsule_saying(QString::fromLatin1(gui::startup_appearance::NO_MISSION_TEXT));
    if (!capsule || !capsule->action_button()) return fail("the no-mission capsule has no Take me there");
    capsule->action_button()->click();
    if (!wait_for([&] { return w->focusWidget() == today->add_task_input(); }, 10000))
        return fail("Take me there did not put the cursor in the add-task field");
    say("Take me there puts the cursor in the add-task field");
    return true;
}

bool tray() {
    gui::dashboard::Dashboard* w = main_window();
    QMenu* menu = tray_menu();
    if (!menu) return fail("no tray menu");
    // Settings open (a page is built the first time someone opens it).
    w->build_page(QStringLiteral("Settings"));
    gui::settings_page::AppearanceSettings* appearance = w->appearance_settings();
    if (!appearance || !appearance->controls().startup_mode) return fail("no launch-mode list in Settings");
    QAction* quiet = action_titled(menu, gui::startup_appearance::label_for("tray"));
    if (!quiet) return fail("no 'Wait quietly in the tray' entry");
    quiet->trigger();
    if (appearance->controls().startup_mode->currentData().toString() != QStringLiteral("tray"))
        return fail("Settings still shows " + appearance->controls().startup_mode->currentText().toStdString());
    if (appearance->startup_mode_value() != "tray") return fail("the log-on toggle would write another mode");
    say("the tray's launch mode shows in Settings at once");
    QAction* dump = action_titled(menu, QString::fromUtf8(gui::shell::kBrainDump));
    if (!dump) return fail("no Brain Dump entry");
    w->switch_to_tab(QStringLiteral("Today"));
    dump->trigger();
    if (!wait_for(
            [&] {
                QWidget* f = w->focusWidget();
                return f && f->objectName() == QString::fromLatin1(gui::dashboard::kBrainDumpInputName);
            },
            3000))
        return fail("Brain Dump did not put the cursor in the capture box");
    say("the tray's Brain Dump puts the cursor in the capture box");
    return true;
}

bool wizard() {
    auto* wizard = qobject_cast<gui::onboarding::OnboardingWizardV2*>(QApplication::activeModalWidget());
    if (!wizard) return fail("no setup wizard");
    bool picker = false;
    {
        g_ports.picker = &picker;
        wizard->show_step(wizard->final_screen_index());
        QPushButton* button = wizard->extension_button();
        if (!button) {
            g_ports.picker = nullptr;
            return fail("the wizard does not offer the browser extension");
        }
        say("the wizard offers the browser extension");
        button->click();
        g_ports.picker = nullptr;
    }
    if (!picker) return fail("the extension button did not open the browser picker");
    say("the extension button opens the browser picker");
    wizard->finish(false);
    return true;
}

bool hidden() {
    gui::dashboard::Dashboard* w = main_window();
    if (w->isVisible()) return fail("a start into the tray showed the window");
    const auto blocks_active = [&] {
        const json active = w->config()->data()["state"].value("tb_active", json(false));
        return active.is_boolean() && active.get<bool>();
    };
    // A window never shown runs no refresh: what hangs on it waits, as for
    // a window shown and closed.
    if (!w->refresh_timer() || w->refresh_timer()->isActive())
        return fail("the window's refresh runs although the window was never shown");
    if (blocks_active()) return fail("the blocks planned for now started with the window never shown");
    say("the window never shown runs no refresh");
    // The first show refreshes at once: the blocks planned for now start.
    w->show_and_raise();
    if (!wait_for(blocks_active, 12000)) return fail("the blocks planned for now did not start when the window showed");
    if (!w->refresh_timer()->isActive()) return fail("the shown window runs no refresh");
    say("the first show started the planned blocks and the refresh");
    return true;
}

bool alarm() {
    gui::dashboard::Dashboard* w = main_window();
    ClockEngine* engine = w->clock_engine();
    if (!engine) return fail("no alarm clock");
    // Not in the last seconds of a minute: the alarm is for this one.
    wait_for([] { return QTime::currentTime().second() < 50; }, 15000);
    const QTime now = QTime::currentTime();
    engine->add_alarm("Standup", now.hour(), now.minute());
    if (!wait_for([] { return !gui::alarm_card::live_cards().isEmpty(); }, 20000))
        return fail("the alarm rang with nothing shown");
    say("the alarm card shows with no Clock panel built");
    // Opened now, the Clock page fails to build its panel (the log says so).
    w->build_page(QStringLiteral("Clock"));
    return true;
}

bool run_scenario() {
    const std::string s = env("ORVANE_WIRING_SCENARIO");
    say("scenario " + s);
    if (s == "wipe") return wipe();
    if (s == "asks") return asks();
    if (s == "tray") return tray();
    if (s == "wizard") return wizard();
    if (s == "hidden") return hidden();
    if (s == "alarm") return alarm();
    return fail("no such scenario");
}

// Ready: the loop runs and the window exists; shown, except for a start
// into the tray (which must stay hidden) and the first run (whose wizard
// is up, modal).
bool ready() {
    if (QThread::currentThread()->loopLevel() < 1) return false;
    const std::string s = env("ORVANE_WIRING_SCENARIO");
    if (s == "wizard") return qobject_cast<gui::onboarding::OnboardingWizardV2*>(QApplication::activeModalWidget());
    gui::dashboard::Dashboard* w = main_window();
    if (!w) return false;
    return s == "hidden" || w->isVisible();
}

void run() {
    const bool ok = run_scenario() && orvane::test::e2e::driver().failures.empty();
    say(ok ? "PASSED" : "FAILED");
    // A wizard finished from here returns the start-up to its event loop
    // first; the quit then ends that loop.
    QTimer::singleShot(1500, qApp, [] { QCoreApplication::quit(); });
}

void poll() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    if (ready()) {
        QTimer::singleShot(env("ORVANE_WIRING_SCENARIO") == "hidden" ? 0 : 800, qApp, run);
        return;
    }
    if (since.elapsed() > 120000) {
        say("FAILED: the program did not come up");
        return;
    }
    QTimer::singleShot(200, qApp, poll);
}

void arm() { QTimer::singleShot(300, qApp, poll); }

}  // namespace

int main(int argc, char** argv) {
    const std::string root = env("ORVANE_WIRING_E2E_ROOT");
    if (!root.empty()) {
        orvane::test::e2e::driver().name = "wiring";
        orvane::test::e2e::driver().root = root;
        qAddPreRoutine(arm);
    }
    orvane::app::BootOptions options;
    options.shell = orvane::test::entry_shell();
    if (!root.empty()) options.ui_ports = &g_ports;
    options.fail_clock_panel = !root.empty() && env("ORVANE_WIRING_SCENARIO") == "alarm";
    return orvane::app::program_main(argc, argv, options);
}
