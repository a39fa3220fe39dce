// Screenshots of the Reminders page (a card of each status, and empty) and
// of a reminder's capsule, on a private X display with openbox, in the
// application's own stylesheet.  The capsule is shown while a helper window
// holds the keyboard focus, and the X server's input focus must still be
// the helper's afterwards: a reminder never takes the keys from what the
// person is typing into.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/reminders.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/calendar_clock/reminders/reminders_page.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

// Last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace orvane;
using namespace orvane::test::shots;

namespace {

Window x_focus(Display* d) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus;
}

// Whether `w` is `top` or one of its children.
bool inside(Display* d, Window w, Window top) {
    for (int i = 0; w && i < 16; ++i) {
        if (w == top) return true;
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return false;
        if (kids) XFree(kids);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

void fail(const char* what) {
    std::printf("reminders: %s\n", what);
    ++failures();
}

// The program's own ports, keeping the capsule they showed and ringing no
// bell.
class ShotPorts final : public gui::dashboard::RealUiPorts {
public:
    gui::surfaces::DesktopCapsule* shown = nullptr;
    gui::surfaces::DesktopCapsule* capsule(const QString& text, const gui::surfaces::CapsuleOptions& o) override {
        shown = RealUiPorts::capsule(text, o);
        return shown;
    }
    void play_sound(const std::string&, ConfigManager*) override {}
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("reminders-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1400x1000x24", "reminders")) return 77;

    ManualClock clock;
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 6, 3), QTime(15, 0)));

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    const std::string root = home.path().toStdString();
    ConfigManager config(root + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    const auto part = [](QWidget* w, const QString& name) {
        settle(400);
        save_area(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()), name);
    };
    const auto at = [](int day, int h, int m) {
        return static_cast<double>(QDateTime(QDate(2026, 6, day), QTime(h, m)).toSecsSinceEpoch());
    };

    {  // A card of each status.
        ReminderStore store(root + "/reminders.json");
        const Reminder gone = store.add({.content = "Renew the library books", .fire_at = at(2, 18, 0)});
        store.dismiss(gone.id);
        const Reminder done = store.add({.content = "Call Mom about Sunday lunch", .fire_at = at(3, 9, 0)});
        clock.set_local(QDateTime(QDate(2026, 6, 3), QTime(9, 2)));
        store.mark_fired(done.id);
        clock.set_local(QDateTime(QDate(2026, 6, 3), QTime(15, 0)));
        const Reminder later = store.add({.content = "Stretch and refill the water bottle", .fire_at = at(3, 15, 10)});
        store.snooze(later.id, 10);
        store.add({.content = "Dentist - leave by 2:35 for the 3:00 appointment", .fire_at = at(4, 14, 35)});
        store.add({.content = "Send the invoice to Priya before the end of the day, and attach the timesheet",
                   .fire_at = at(3, 16, 30)});
        gui::reminders::RemindersPage page(orvane::test::program_ports(), &config, &store);
        page.setWindowTitle(QStringLiteral("Reminders"));
        page.resize(780, 900);
        page.move(40, 40);
        page.show();
        part(&page, QStringLiteral("reminders-page"));
    }
    {  // No reminders yet.
        ReminderStore store(root + "/reminders-empty.json");
        gui::reminders::RemindersPage page(orvane::test::program_ports(), &config, &store);
        page.resize(780, 640);
        page.move(40, 40);
        page.show();
        part(&page, QStringLiteral("reminders-empty"));
    }
    {  // A reminder's capsule while another window has the keys.
        Display* display = XOpenDisplay(nullptr);
        if (!display) return 2;
        QWidget helper;
        helper.setWindowTitle(QStringLiteral("Typing here"));
        auto* col = new QVBoxLayout(&helper);
        auto* field = new QLineEdit(&helper);
        col->addWidget(field);
        helper.resize(420, 120);
        helper.move(500, 600);
        helper.show();
        helper.activateWindow();
        field->setFocus();
        settle(800);
        const Window helper_id = static_cast<Window>(helper.winId());
        if (!inside(display, x_focus(display), helper_id)) fail("the helper window never got the focus");

        ReminderStore store(root + "/reminders-fire.json");
        ShotPorts ports;
        gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, true, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        auto* firing = gui::reminders::install_reminder_firing(window, &store);
        Reminder r;
        r.content = "dentist";
        r.appointment_at = at(3, 15, 30);
        r.travel_minutes = 25;
        firing->fire_one_reminder(r, "capsule");
        settle(900);
        gui::surfaces::DesktopCapsule* capsule = ports.shown;
        if (!capsule || !capsule->isVisible()) fail("the capsule did not show");
        if (!inside(display, x_focus(display), helper_id)) fail("the capsule took the keyboard focus");
        if (capsule) save_area(capsule->frameGeometry().adjusted(-12, -12, 12, 12), QStringLiteral("reminder-capsule"));
        XCloseDisplay(display);
    }
    return finish("reminders");
}
