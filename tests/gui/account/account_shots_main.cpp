// Screenshots of the hosted account and the star rating on a private X
// display with openbox, written to <build>/screenshots/: the Account tab
// signed out and signed in, the header with the Signed out pill, the
// signed-out capsule, the header's star capsule, the rating popup open with
// words typed, and its thanks.  The backend stand-in answers.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "core/account_settings.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/session.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/fake_backend.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/preferences/account/account_page.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/rating/header_rating.h"
#include "gui/preferences/rating/rating_capsule.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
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

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("account-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1400x950x24", "account")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);
    gui::surfaces::configure(&config);

    FakeBackend fake;
    fake.add_account("gwen@example.test", "a long password");
    config.set({"zuveve_backend_url"}, fake.base_url());

    using gui::dashboard::Dashboard;
    {  // Signed out after an expiry: the Account tab and the header's pill.
        settings::session_expired.set(config, true);
        Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window.move(20, 20);
        window.resize(1280, 780);
        window.show_and_raise();
        window.switch_to_tab(QStringLiteral("Account"));
        wait_for([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        settle(800);
        orvane::test::shots::save_window(&window, QStringLiteral("account-signed-out"));
        orvane::test::shots::save_widget(window.app_header(), QStringLiteral("header-signed-out-pill"));
        settings::session_expired.set(config, false);
        // The capsule the expiry shows once.
        window.session_expired();
        settle(300);
        gui::surfaces::DesktopCapsule* capsule = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<gui::surfaces::DesktopCapsule*>(w); c && c->isVisible()) capsule = c;
        if (capsule) {
            orvane::test::shots::save_window(capsule, QStringLiteral("signed-out-capsule"));
            capsule->dismiss();
        } else {
            std::printf("signed-out-capsule: no capsule on screen\n");
            ++orvane::test::shots::failures();
        }
        settle(400);
    }

    {  // Signed in: the Account tab, the star capsule, the popup and its thanks.
        settings::session_expired.set(config, false);
        save_session(config, "gwen@example.test", fake.session_for("gwen@example.test"));
        Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window.move(20, 20);
        window.resize(1280, 780);
        window.show_and_raise();
        window.switch_to_tab(QStringLiteral("Account"));
        wait_for([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        settle(800);
        orvane::test::shots::save_window(&window, QStringLiteral("account-signed-in"));

        QWidget* capsule = window.header_parts().rating_capsule;
        if (!capsule || !capsule->isVisible()) {
            std::printf("rating-capsule: the capsule is not shown\n");
            ++orvane::test::shots::failures();
        } else {
            const QRect around(capsule->mapToGlobal(QPoint(-16, -12)), capsule->size() + QSize(32, 24));
            settle(200);
            orvane::test::shots::save_area(around, QStringLiteral("rating-capsule"));
            auto* rating = window.header_rating();
            rating->on_rating_capsule_star(4);
            gui::rating::RatingPopup* popup = rating->popup();
            wait_for([&] { return popup->isVisible() && gui::rating::SendWorker::live() == 0; });
            popup->form->note_box->setPlainText(QStringLiteral("The morning plan is the first thing that has stuck."));
            popup->form->share_box->setChecked(true);
            settle(400);
            const QRect both = popup->frameGeometry().united(around);
            orvane::test::shots::save_area(both.adjusted(-4, -4, 4, 4), QStringLiteral("rating-popup"));
            popup->close_timer()->setInterval(60000);
            popup->form->submit();
            wait_for([&] { return popup->form->submitted_ok(); });
            popup->close_timer()->stop();
            settle(400);
            orvane::test::shots::save_area(popup->frameGeometry().united(around).adjusted(-4, -4, 4, 4),
                                           QStringLiteral("rating-thanks"));
            popup->close();
        }
        settle(300);
    }
    wait_for([] { return gui::rating::SendWorker::live() == 0; });
    return orvane::test::shots::finish("account");
}
