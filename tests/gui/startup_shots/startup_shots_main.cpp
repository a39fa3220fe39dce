// Screenshots of what a start can show besides the main window: the hello
// capsule of a start in hello mode, a once-a-day reminder capsule, the
// review ask and the phone app intro, the start's toasts about the run before and the disk and its two question
// boxes (screen awareness, website blocking needs administrator), on a
// private X display with openbox, written to <build>/screenshots/.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "core/config_manager.h"
#include "core/launch_mode.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "gui/ask_facts.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/day/startup_appearance/start_offers.h"
#include "gui/day/startup_appearance/start_toasts.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace startup = orvane::gui::startup_appearance;

namespace {

// The capsule a call showed, saved once its entrance has played.
void save_capsule(gui::surfaces::DesktopCapsule* capsule, const char* name) {
    if (!capsule) {
        std::printf("no capsule for %s\n", name);
        ++failures();
        return;
    }
    settle(900);
    save_window(capsule, name);
    capsule->close();
    settle(300);
}

// The program's own capsule, shown and kept; the rest as the fake has it.
struct ShownPorts final : orvane::test::FakeUiPorts {
    gui::surfaces::DesktopCapsule* shown = nullptr;
    gui::surfaces::DesktopCapsule* capsule(const QString& text, const gui::surfaces::CapsuleOptions& o) override {
        return shown = gui::surfaces::show_capsule(text, o);
    }
};

// The start's toasts shown as the program shows them.
struct StartToastPorts final : orvane::test::FakeUiPorts {
    void toast_with(QWidget* over, const QString& kind, const QString& text,
                    const gui::surfaces::ToastOptions& o) override {
        gui::surfaces::show_toast(over, text, kind, o);
    }
    bool say(QWidget* parent, const QString& message, const gui::surfaces::SayOptions& o) override {
        return !std::holds_alternative<std::monostate>(gui::surfaces::say(parent, message, o));
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("startup-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1280x800x24", .white_root = true});
    if (!why.empty()) {
        std::printf("startup screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    open_folder();
    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json");
    product_look(app, config);

    // The hello of a start in hello mode (nothing full screen in front).
    QWidget window;
    startup::Surfaces surfaces;
    surfaces.window = &window;
    surfaces.foreground_fullscreen = [] { return false; };
    ShownPorts hello_ports;
    surfaces.ui = &hello_ports;
    startup::DayStart day;
    day.on_open = [] {};
    startup::announce(launch::MODE_HELLO, surfaces, day);
    gui::surfaces::DesktopCapsule* hello = hello_ports.shown;
    save_capsule(hello, "hello-capsule");

    // The once-a-day reminder to finish the AI setup.
    gui::surfaces::DesktopCapsule* reminder = nullptr;
    orvane::test::AskFactsSet facts;
    facts.is_onboarded = true;
    // The timers of the start's toasts fired at once below.
    ShownPorts ports;
    startup::DailyAsks daily(config, facts, ports);
    daily.daily_reminder("finish_setup", true);
    reminder = ports.shown;
    save_capsule(reminder, "daily-reminder-capsule");

    // The asks made once, as previews (shown regardless of their rules,
    // nothing stamped).
    startup::OnceAskServices once_in;
    once_in.config = &config;
    startup::OnceAsks once_asks(ports, std::move(once_in));
    once_asks.review_ask(true);
    save_capsule(ports.shown, "review-ask-capsule");
    once_asks.phone_app_intro(true);
    save_capsule(ports.shown, "phone-intro-capsule");

    // The start's toasts in the main window: the welcome back after an
    // unclean run, then the low-disk warning (their timers fire at once).
    QMainWindow main_window;
    main_window.setWindowTitle(QStringLiteral("Orvane"));
    main_window.resize(900, 660);
    main_window.show();
    main_window.activateWindow();
    settle(600);
    StartToastPorts toast_ports;
    startup::arm_start_toasts(toast_ports, main_window, {.previous_unclean = true});
    toast_ports.run_timers();
    settle(900);
    save_window(&main_window, "start-recovery-toast");
    if (auto* t = gui::surfaces::current_toast(&main_window)) t->dismiss();
    settle(900);
    startup::arm_start_toasts(toast_ports, main_window, {.disk_low = true, .data_dir = home.path().toStdString()});
    toast_ports.run_timers();
    settle(900);
    save_window(&main_window, "start-low-disk-toast");
    if (auto* t = gui::surfaces::current_toast(&main_window)) t->dismiss();
    settle(900);

    // The start's question boxes over the main window.
    const std::pair<gui::controls::MessageDialog* (*)(QWidget*), const char*> boxes[] = {
        {startup::make_vision_invite_box, "screen-awareness-invite"},
        {startup::make_admin_block_box, "website-block-admin"},
    };
    for (const auto& [make, name] : boxes) {
        gui::controls::MessageDialog* box = make(&main_window);
        box->setWindowModality(Qt::NonModal);
        box->show();
        box->activateWindow();
        settle(500);
        // The window system reports the card's place a moment after it shows.
        for (int waited = 0; waited < 3000 && box->frameGeometry().size() != box->size(); waited += 100) settle(100);
        save_window(box, name);
        box->close();
        delete box;
        settle(300);
    }

    std::printf("startup screenshots in %s (%d failures)\n", qPrintable(out_dir()), failures());
    return failures() == 0 ? 0 : 1;
}
