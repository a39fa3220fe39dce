// Screenshots of the tray icon's menu, its Do Not Disturb submenu and a
// tray notice (no notification service on this display's bus: the
// program's own floating card, never the toolkit's stock balloon), on a
// private X display with openbox and trayer as the tray host
// (the icon docks there by XEmbed, as it does without a desktop message
// bus), written to <build>/screenshots/.  Exits 77 (skipped) where Xvfb,
// openbox or trayer is missing.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "core/config_manager.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/window/shell/tray.h"
#include "gui/tray_actions.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

QRect tray_shot_union(const QList<QWidget*>& widgets, int margin) {
    QRect r;
    for (QWidget* w : widgets)
        if (w && w->isVisible()) r = r.united(w->frameGeometry());
    return r.adjusted(-margin, -margin, margin, margin);
}

bool stock_balloon_shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QBalloonTip") return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("tray-shots");
    if (!home.valid()) return 2;
    const std::string trayer = test::find_program("trayer");
    if (trayer.empty()) {
        std::printf("tray screenshots skipped: trayer is not installed\n");
        return 77;
    }
    test::XSession session;
    if (!start_display(session, "1280x800x24", "tray")) return 77;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto host = test::Child::spawn({trayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                    "32", "--SetDockType", "true", "--transparent", "false", "--tint", "0x202428"},
                                   false);
    if (!host) {
        std::printf("could not start trayer\n");
        return 1;
    }
    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json");
    product_look(app, config);
    for (int i = 0; i < 100 && !QSystemTrayIcon::isSystemTrayAvailable(); ++i) settle(50);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::printf("trayer never offered a tray\n");
        return 1;
    }

    orvane::test::RecordedTray actions;
    actions.paused = true;  // the menu as it reads during a quiet spell
    actions.saved = "tray";
    gui::shell::Tray tray(actions);
    tray.show();
    for (int i = 0; i < 60 && tray.icon()->geometry().isEmpty(); ++i) settle(50);
    settle(400);
    const QRect icon = tray.icon()->geometry();
    std::printf("tray icon at %d,%d %dx%d\n", icon.x(), icon.y(), icon.width(), icon.height());

    QMenu* menu = tray.menu();
    menu->popup(icon.isEmpty() ? QPoint(1100, 40) : icon.bottomLeft() + QPoint(0, 4));
    settle(500);
    save_area(tray_shot_union({menu}, 0).united(icon), QStringLiteral("tray-menu"));

    QAction* dnd = tray.dnd_menu()->menuAction();
    menu->setActiveAction(dnd);
    QTest::keyClick(menu, Qt::Key_Right);
    settle(600);
    if (!tray.dnd_menu()->isVisible()) {
        std::printf("the Do Not Disturb submenu did not open\n");
        ++failures();
    } else {
        tray.dnd_menu()->setActiveAction(tray.dnd_menu()->actions().first());
        settle(300);
        save_area(tray_shot_union({menu, tray.dnd_menu()}, 0), QStringLiteral("tray-dnd-submenu"));
    }
    tray.dnd_menu()->actions().first()->trigger();
    menu->close();
    settle(800);
    QWidget* notice = gui::surfaces::current();
    if (stock_balloon_shown()) {
        std::printf("the toolkit's stock balloon showed\n");
        ++failures();
    }
    if (!notice) {
        std::printf("no notice showed\n");
        ++failures();
    } else {
        settle_still(notice);
        save_area(tray_shot_union({notice}, 24), QStringLiteral("tray-notice"));
    }
    return finish("tray");
}
