// Screenshot of the update message on a private X display with openbox,
// over a plain window standing in for the main window, written to
// <build>/screenshots/update-available.png: a newer version with release
// notes long enough to be cut.  Exits 77 (skipped) where Xvfb or openbox is
// missing.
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
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/update/update_check.h"

namespace {

using namespace orvane;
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

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("update-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1280x900x24", "update message")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    orvane::test::shots::product_look(app, config);

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#0e1117")));
    window.setPalette(p);
    window.setGeometry(40, 40, 1120, 800);
    window.show();
    settle(300);

    const json manifest{
        {"version", "0.6.0"},
        {"notes",
         "The companion now remembers the shape of your week and plans around it. Timers ring on the phone and "
         "here at the same second. Website blocks hold through a restart, and the Quiet menu says which blocks stay "
         "in force. Brain dump topics are named in the background without slowing typing. The setup wizard is "
         "shorter, and every step can be skipped and done later from Settings. Sounds can be heard before they are "
         "switched on."},
        {"url", "https://orvane.app/Orvane-0.6.0.exe"}};
    gui::controls::ModalOptions o;
    o.ok_text = QString::fromLatin1(gui::update::DOWNLOAD);
    o.cancel_text = QString::fromLatin1(gui::update::LATER);
    gui::controls::ZuveveModal box(&window, QString::fromLatin1(gui::update::UPDATE_TITLE),
                                   gui::update::update_message_html(manifest, QStringLiteral("0.5.1.3")), o);
    box.show();
    // Sized by its entrance: taken once it stands at its full size.
    if (!wait_for([&] {
            return box.isVisible() && box.windowHandle() && box.windowHandle()->isExposed() && box.width() >= 200 &&
                   box.height() >= 120;
        })) {
        std::printf("the update message never showed\n");
        ++orvane::test::shots::failures();
    } else {
        settle(600);
        orvane::test::shots::save_window(&box, QStringLiteral("update-available"));
    }
    return orvane::test::shots::finish("update message");
}
