// Screenshots of the phone app card on a private X display with openbox,
// over a plain window standing in for the main window, written to
// <build>/screenshots/: phone-card-sync-on, phone-card-sync-off (the amber
// account line and "Turn on sync") and phone-card-no-qr (the address in the
// plate when the image cannot be had).  Exits 77 (skipped) where Xvfb or
// openbox is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/preferences/phone_app/phone_app_dialog.h"

namespace {

using namespace orvane;
using gui::phone_app::PhoneAppDialog;
using orvane::test::shots::settle;

bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

void shoot(QWidget* over, std::optional<bool> sync_on, const QString& qr_path, const char* name) {
    PhoneAppDialog card(over, sync_on, qr_path);
    card.show();
    if (!wait_for([&] { return card.isVisible() && card.windowHandle() && card.windowHandle()->isExposed(); })) {
        std::printf("the card for %s never showed\n", name);
        ++orvane::test::shots::failures();
        return;
    }
    settle(500);
    orvane::test::shots::save_window(&card, QString::fromUtf8(name));
    card.close();
    settle(200);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("phone-app-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1280x1000x24", "phone app card")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    orvane::test::shots::product_look(app, config);

    // The main window's place, so the card's shadow falls on something.
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#0e1117")));
    window.setPalette(p);
    window.setGeometry(40, 40, 1120, 920);
    window.show();
    settle(300);

    shoot(&window, true, {}, "phone-card-sync-on");
    shoot(&window, false, {}, "phone-card-sync-off");
    shoot(&window, false, home.path() + QStringLiteral("/no-such-image.png"), "phone-card-no-qr");
    return orvane::test::shots::finish("phone app card");
}
