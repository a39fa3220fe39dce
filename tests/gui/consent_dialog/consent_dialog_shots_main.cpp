// Screenshots of the shared consent dialog on a private X display with
// openbox, written to <build>/screenshots/: consent-first (sync's
// first-time sheet), consent-rescope (sync's re-consent sheet) and
// consent-detail (a sheet with small print, as the pairing cards show it).
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"
#include "sync/consent.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace cd = orvane::gui::consent_dialog;

namespace {

void shoot(QWidget& window, const cd::ConsentAsk& ask, const QString& name) {
    QDialog* d = cd::build_consent_dialog(&window, ask);
    d->show();
    d->move(window.geometry().center() - QPoint(d->width() / 2, d->height() / 2));
    d->raise();
    d->activateWindow();
    save_window(d, name);
    d->close();
    delete d;
}

QString q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("consent-dialog-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x1000x24", "Consent dialog")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.setGeometry(40, 20, 1200, 940);
    window.show();
    settle(200);

    shoot(window,
          {q(sync::CONSENT_TITLE), q(sync::CONSENT_HEADLINE), q(sync::CONSENT_BODY_HTML),
           q(sync::CONSENT_ACCEPT_LABEL), q(sync::CONSENT_DECLINE_LABEL), {}},
          QStringLiteral("consent-first"));
    shoot(window,
          {q(sync::RECONSENT_TITLE), q(sync::RECONSENT_HEADLINE), q(sync::RECONSENT_BODY_HTML),
           q(sync::RECONSENT_ACCEPT_LABEL), q(sync::RECONSENT_DECLINE_LABEL), {}},
          QStringLiteral("consent-rescope"));
    shoot(window,
          {QStringLiteral("Connect a browser?"), QStringLiteral("A browser extension asks to connect to Orvane."),
           QStringLiteral("<p>It will report the <b>names</b> of the sites you spend time on, never their "
                          "addresses, and can show Orvane's nudges in the browser.</p>"),
           QStringLiteral("Connect"), QStringLiteral("Not now"),
           QString::fromUtf8("scopes: activity:write nudges:read\nport 8377 \xc2\xb7 2:41 left")},
          QStringLiteral("consent-detail"));
    return finish("Consent dialog");
}
