// Screenshots of the Clock tab's pages, the header timer pill in its faces
// and menus, and the clock capsule, on a private X display with openbox, in
// the application's own stylesheet.  Both clocks are held still so the
// pictures show the same times on every run.
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/sync_clock.h"
#include "data/clock_engine.h"
#include "data/timers.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

// A header strip like the window's, with the wordmark and the pill at its
// right end.
struct Header {
    test::FakeUiPorts ui;
    QFrame bar;
    gui::timer_pill::TimerPill* pill;
    explicit Header(TimerStore* store) {
        bar.setObjectName(QStringLiteral("appHeader"));
        bar.setFixedSize(720, 64);
        gui::theme::palettes::set_stylesheet(&bar, QStringLiteral("QFrame#appHeader { background: %1; }")
                                                       .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
        auto* row = new QHBoxLayout(&bar);
        row->setContentsMargins(20, 0, 20, 0);
        auto* mark = new QLabel(&bar);
        mark->setPixmap(gui::theme::icons::pixmap_zuveve_wordmark(170, 44));
        row->addWidget(mark);
        row->addStretch(1);
        pill = new gui::timer_pill::TimerPill(ui, store, &bar);
        row->addWidget(pill);
        bar.move(40, 40);
        bar.show();
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("clock-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1400x1000x24", "clock")) return 77;

    ManualClock clock(1'765'000'000.0);
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(9, 41)));
    OffsetSyncClock shared(0.0);
    ScopedSyncClock scoped_shared(shared);

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    const auto part = [](QWidget* w, const QString& name, int pad = 0) {
        settle(400);
        save_area(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).adjusted(-pad, -pad, pad, pad), name);
    };

    {  // The Clock tab's three pages.
        TimerStore store("");
        ClockEngine engine(&config);
        test::FakeUiPorts ui;
        gui::clock_panel::ClockPanel panel(ui, &config, &engine, nullptr, &store);
        panel.resize(820, 640);
        panel.move(40, 40);
        panel.show();
        const Timer tea = store.start({.label = "Tea", .length_sec = 240});
        store.start({.label = "Call back the plumber", .length_sec = 1500});
        const Timer oven = store.start({.label = "Oven", .length_sec = 3900});
        store.pause(oven.id);
        store.start({.preset = "cowork", .label = "Quarterly report", .length_sec = 3000});
        const Timer done = store.start({.label = "Stretch", .length_sec = 60});
        clock.advance(75);
        store.settle();
        (void)tea;
        (void)done;
        panel.full_redraw();
        part(&panel, QStringLiteral("clock-timers"));

        const Timer watch = store.start({.preset = "flow", .mode = "countup", .label = "Run"});
        store.start({.preset = "flow", .mode = "countup", .label = "Stopwatch"});
        clock.advance(12);
        panel.lap(watch.id);
        clock.advance(18);
        panel.lap(watch.id);
        clock.advance(25);
        panel.lap(watch.id);
        panel.show_page(QStringLiteral("stopwatch"));
        panel.full_redraw();
        part(&panel, QStringLiteral("clock-stopwatch-laps"));

        engine.add_alarm("Standup", 9, 30, true, "chime");
        engine.add_alarm("Take the bread out", 17, 5, false, "bell");
        const json late = engine.add_alarm("Dentist", 8, 0, false, "ripple", 0, "2026-03-04");
        engine.toggle_alarm(get_str(late, "id"));
        panel.show_page(QStringLiteral("alarms"));
        part(&panel, QStringLiteral("clock-alarms"));
        gui::clock_capsule::close_all();
    }
    {  // The pill: idle, one running, two, and its menu.
        TimerStore store("");
        Header header(&store);
        part(&header.bar, QStringLiteral("timer-pill-idle"));
        const auto menu_shot = [&](QMenu* menu, QWidget* under, const QString& name) {
            menu->popup(under->mapToGlobal(QPoint(0, under->height())));
            settle(500);
            save_area(header.bar.frameGeometry().united(menu->geometry()).adjusted(-8, -8, 8, 8), name);
            menu->close();
            delete menu;
        };
        menu_shot(header.pill->build_idle_menu(), header.pill->idle_button(), QStringLiteral("timer-pill-menu"));
        header.pill->start(QStringLiteral("pomodoro"), QStringLiteral("countdown"), QStringLiteral("Pomodoro"), 1500);
        clock.advance(200);
        header.pill->refresh();
        part(&header.bar, QStringLiteral("timer-pill-running"));
        const Timer steep = store.start({.label = "Steep", .length_sec = 120});
        store.pause(steep.id);
        header.pill->refresh();
        part(&header.bar, QStringLiteral("timer-pill-two"));
        menu_shot(header.pill->build_running_menu(), header.pill->more_chip(), QStringLiteral("timer-pill-running-list"));
    }
    {  // A capsule over the desktop.
        TimerStore store("");
        const Timer t = store.start({.preset = "cowork", .label = "Deep work", .length_sec = 2700});
        clock.advance(613);
        gui::clock_capsule::ClockCapsule* cap = gui::clock_capsule::pop_capsule(&store, t.id);
        if (cap) part(cap, QStringLiteral("clock-capsule"), 16);
        else ++failures();
        gui::clock_capsule::close_all();
    }
    return finish("clock");
}
