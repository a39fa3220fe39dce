// Screenshots of the main window's header and its quiet controls on a
// private X display with openbox, written to <build>/screenshots/:
// header-1280, header-1000 and header-800 (the header as the window narrows,
// a timer running), quiet-panel (one type quieted for a while, one off),
// quiet-panel-paused (a timed pause, its submenu open on Resume now),
// quiet-kebab (a muted type's kebab menu), focus-pill-states (the pill in
// each of its wordings) and honesty-capsule.  Exits 77 (skipped) where Xvfb
// or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/timers.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "monitor/quieting.h"

using namespace orvane;
using namespace orvane::gui::dashboard;
using orvane::test::shots::settle;

namespace {

void reset_quiet(ConfigManager& config) {
    quiet::clear_mutes(config);
    config.update([](json& tree) {
        settings::pause_until.put(tree, 0.0);
        settings::pause_reason.put(tree, std::string());
        settings::monitoring_paused.put(tree, false);
    });
}

// The union of the menus' frames, as the screen shows it.
void save_menus(std::initializer_list<QWidget*> menus, const QString& name) {
    QRect area;
    for (QWidget* m : menus)
        if (m && m->isVisible()) area = area.united(m->frameGeometry());
    orvane::test::shots::save_area(area.adjusted(-6, -6, 6, 6), name);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("header");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1600x1000x24", "header")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    TimerStore timers("");
    WindowStores stores;
    stores.timer_store = &timers;

    Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    window.move(20, 20);
    window.resize(1280, 760);
    window.show_and_raise();
    settle(900);
    if (auto* pill = window.app_header()->findChild<gui::timer_pill::TimerPill*>())
        pill->start(QStringLiteral("focus"), QStringLiteral("countdown"), QStringLiteral("Deep work"), 25 * 60);
    PauseControls& pause = window.pause();

    for (const int width : {1280, 1000, 800}) {
        window.resize(width, 760);
        settle(600);
        std::printf("header-%d: %d collapsed\n", width, window.header_parts().header_chrome->collapsed_count());
        orvane::test::shots::save_widget(window.app_header(), QStringLiteral("header-%1").arg(width));
    }
    window.resize(1280, 760);
    settle(500);

    // The Quiet panel: nudges quieted for 45 minutes, learning off.
    quiet::mute_for(config, quiet::NUDGES, 45);
    quiet::set_muted(config, quiet::LEARNING, true);
    pause._refresh_dnd_button();
    QWidget* focus = window.header_parts().dnd_btn;
    const QPoint under = focus->mapToGlobal(QPoint(0, focus->height()));
    {
        QMenu* menu = pause.build_quiet_menu();
        menu->popup(under);
        settle(500);
        save_menus({menu}, QStringLiteral("quiet-panel"));

        // A type's kebab, on the muted one.
        QWidget* kebab = pause.quiet_rows().at(quiet::LEARNING).kebab;
        QMenu* small = pause.build_quiet_kebab_menu(quiet::LEARNING, kebab);
        small->popup(kebab->mapToGlobal(QPoint(0, kebab->height())));
        settle(500);
        save_menus({menu, small}, QStringLiteral("quiet-kebab"));
        small->close();
        menu->close();
        delete small;
        delete menu;
        settle(200);
    }

    // Paused for an hour: the submenu offers Resume now first.
    pause._set_dnd_minutes(60);
    settle(200);
    {
        QMenu* menu = pause.build_quiet_menu();
        menu->popup(under);
        settle(400);
        QAction* sub = nullptr;
        for (QAction* a : menu->actions())
            if (a->menu()) sub = a;
        QMenu* submenu = sub ? sub->menu() : nullptr;
        if (submenu) {
            menu->setActiveAction(sub);
            settle(200);
            const QRect at = menu->actionGeometry(sub);
            submenu->popup(menu->mapToGlobal(QPoint(menu->width() - 4, at.top())));
            settle(500);
        }
        save_menus({menu, submenu}, QStringLiteral("quiet-panel-paused"));
        if (submenu) submenu->close();
        menu->close();
        delete menu;
        settle(200);
    }

    // The pill in each of its wordings, one under the other.
    {
        struct State {
            const char* caption;
            std::function<void()> set;
        };
        const double in_an_hour = orvane::now() + 3600;
        const State states[] = {
            {"Nothing muted", [] {}},
            {"Two kinds off", [&] {
                 quiet::set_muted(config, quiet::NUDGES, true);
                 quiet::set_muted(config, quiet::LEARNING, true);
             }},
            {"Everything quiet", [&] {
                 for (const auto& t : quiet::categories()) quiet::set_muted(config, t, true);
             }},
            {"Timed pause", [&] { settings::pause_until.set(config, in_an_hour); }},
            {"Paused until turned back on", [&] { settings::monitoring_paused.set(config, true); }},
        };
        std::vector<std::pair<QString, QPixmap>> shots;
        for (const State& s : states) {
            reset_quiet(config);
            s.set();
            pause._refresh_dnd_button();
            settle(300);
            shots.emplace_back(QString::fromLatin1(s.caption), focus->grab());
        }
        const int rows = static_cast<int>(shots.size());
        const qreal dpr = shots.front().second.devicePixelRatio();
        QPixmap sheet(QSize(460, rows * 52 + 16) * dpr);
        sheet.setDevicePixelRatio(dpr);
        sheet.fill(QColor("#0a0c10"));
        QPainter p(&sheet);
        p.setFont(app.font());
        for (int i = 0; i < rows; ++i) {
            const int y = 12 + i * 52;
            p.setPen(QColor("#ACB4C2"));
            p.drawText(QRect(16, y, 200, 36), Qt::AlignVCenter | Qt::AlignLeft, shots[i].first);
            p.drawPixmap(QPoint(220, y), shots[i].second);
        }
        p.end();
        orvane::test::shots::save_pixmap(sheet, QStringLiteral("focus-pill-states"));
        reset_quiet(config);
        pause._refresh_dnd_button();
    }

    // The honesty check-in's capsule.
    pause._show_quiet_checkin(3);
    settle(900);
    gui::surfaces::DesktopCapsule* capsule = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<gui::surfaces::DesktopCapsule*>(w); c && c->isVisible()) capsule = c;
    if (capsule) {
        orvane::test::shots::save_window(capsule, QStringLiteral("honesty-capsule"));
        capsule->dismiss();
    } else {
        std::printf("no check-in capsule showed\n");
        ++orvane::test::shots::failures();
    }
    settle(300);
    window.hide();
    return orvane::test::shots::finish("header");
}
