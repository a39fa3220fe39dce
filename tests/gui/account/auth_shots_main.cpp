// Screenshots of the sign-in dialog on a private X display with openbox,
// over a plain window standing in for the main window, written to
// <build>/screenshots/auth-*.png: the Sign in tab, the Sign up tab, a
// sign-in in flight (held by the backend stand-in) and a network error.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/fake_backend.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/preferences/account/auth_dialog.h"
#include "gui/preferences/account/auth_worker.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
using gui::account::AuthDialog;
using orvane::test::FakeBackend;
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

void shoot(AuthDialog& d, const char* name) {
    wait_for([&] { return d.isVisible() && d.windowHandle() && d.windowHandle()->isExposed(); });
    settle(600);
    orvane::test::shots::save_window(&d, QString::fromUtf8(name));
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("auth-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1280x900x24", "sign-in dialog")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    FakeBackend fake;
    fake.add_account("gwen@example.test", "a long password");

    // The main window's place, so the card's shadow falls on something.
    QWidget window;
    window.setObjectName(QStringLiteral("shotBackdrop"));
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#0e1117")));
    window.setPalette(p);
    window.setGeometry(40, 40, 1120, 800);
    window.show();
    settle(300);

    {  // Sign in, e-mail prefilled and a password typed.
        AuthDialog d(fake.base_url(), QStringLiteral("gwen@example.test"), QStringLiteral("signin"), &window);
        d.show();
        d.signin_password()->setText(QStringLiteral("a long password"));
        shoot(d, "auth-signin");
        d.reject();
    }
    {  // Sign up, both passwords typed.
        AuthDialog d(fake.base_url(), {}, QStringLiteral("signup"), &window);
        d.show();
        d.signup_email()->setText(QStringLiteral("newcomer@example.test"));
        d.signup_password()->setText(QStringLiteral("a long password"));
        d.signup_confirm()->setText(QStringLiteral("a long password"));
        shoot(d, "auth-signup");
        d.reject();
    }
    {  // A sign-in in flight: the backend holds the answer.
        FakeBackend::Reply held = FakeBackend::json_reply(401, FakeBackend::error_body("bad_credentials", "Wrong email or password."));
        held.hold = true;
        fake.queue("POST /v1/auth/signin", held);
        AuthDialog d(fake.base_url(), QStringLiteral("gwen@example.test"), QStringLiteral("signin"), &window);
        d.show();
        d.signin_password()->setText(QStringLiteral("a long password"));
        d.sign_in();
        if (!fake.wait_held("POST /v1/auth/signin")) {
            std::printf("the sign-in was not held\n");
            ++orvane::test::shots::failures();
        }
        shoot(d, "auth-busy");
        fake.release();
        wait_for([&] { return d.in_flight() == 0; });
        d.reject();
    }
    {  // Nobody answering at the backend's address.
        const std::string closed = "http://127.0.0.1:" + std::to_string(FakeBackend::closed_port());
        AuthDialog d(closed, QStringLiteral("gwen@example.test"), QStringLiteral("signin"), &window);
        d.show();
        d.signin_password()->setText(QStringLiteral("a long password"));
        d.sign_in();
        if (!wait_for([&] { return d.in_flight() == 0; })) {
            std::printf("the sign-in never ended\n");
            ++orvane::test::shots::failures();
        }
        shoot(d, "auth-error");
        d.reject();
    }
    wait_for([] { return gui::account::AuthWorker::live() == 0; });
    return orvane::test::shots::finish("sign-in dialog");
}
