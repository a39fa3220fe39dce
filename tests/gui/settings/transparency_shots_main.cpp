// A screenshot of "What Orvane sees" (transparency.png), over the main
// window's stand-in, with sync off as on most machines, on a private X
// display with openbox, in <build>/screenshots.  Exits 77 (skipped) where
// Xvfb or openbox is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/config_transfer.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_os.h"

int main(int argc, char** argv) {
    using namespace orvane;
    namespace shots = orvane::test::shots;
    namespace gs = orvane::gui::settings_page;
    orvane::test::PrivateHome home("transparency-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1200x900x24", "transparency")) return 77;
    os::fake::ScopedFakePlatform platform;  // no real keyring

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);

    QWidget window;
    window.setObjectName(QStringLiteral("shotPage"));
    gui::theme::palettes::set_stylesheet(
        &window,
        QStringLiteral("QWidget#shotPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    window.setAttribute(Qt::WA_StyledBackground, true);
    window.resize(900, 700);
    window.move(30, 30);
    window.show();
    shots::settle(300);

    gs::ConfigTransferWindow w;
    w.config = &config;
    w.window = [&window]() -> QWidget* { return &window; };
    w.open_external_url = [](const QString&) {};
    orvane::test::FakeUiPorts ui;
    gs::ConfigTransfer transfer(ui, std::move(w));
    gs::DataTransparencyDialog* dialog = transfer.make_transparency_dialog(&window);
    dialog->show();
    QElapsedTimer t;
    t.start();
    while (!(dialog->windowHandle() && dialog->windowHandle()->isExposed()) && t.elapsed() < 10000) shots::settle(50);
    shots::settle(400);
    shots::save_window(dialog, QStringLiteral("transparency"));
    dialog->close();
    delete dialog;
    return shots::finish("transparency");
}
