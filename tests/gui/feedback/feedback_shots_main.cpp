// Screenshots of the feedback form and the first-launch note on a private X
// display with openbox, over a plain window standing in for the main window
// (with a Feedback button at its top right for the form to drop under),
// written to <build>/screenshots/: feedback-form.png (typed, a kind and
// stars chosen), feedback-sent.png (the thank-you in place after the backend
// stand-in took it) and feedback-welcome.png (the note a fresh install shows
// first).  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/fake_backend.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/preferences/feedback/feedback_welcome.h"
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

void shoot(QWidget& w, const char* name) {
    wait_for([&] { return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed(); });
    settle(600);
    orvane::test::shots::save_window(&w, QString::fromUtf8(name));
}

void fail(const char* why) {
    std::printf("%s\n", why);
    ++orvane::test::shots::failures();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("feedback-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1280x1000x24", "feedback")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    FakeBackend fake;

    // The main window's place, with a Feedback button where the header has it.
    QWidget window;
    window.setObjectName(QStringLiteral("shotBackdrop"));
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#0e1117")));
    window.setPalette(p);
    window.setGeometry(40, 30, 1180, 940);
    auto* anchor = new QPushButton(QStringLiteral("Feedback"), &window);
    anchor->setObjectName(QString::fromLatin1(gui::feedback::ANCHOR));
    anchor->setGeometry(1000, 14, 110, 30);
    window.show();
    settle(300);

    // The form's links are only recorded.
    orvane::test::FakeUiPorts shot_ports;
    {  // The form, typed and ready to send.
        gui::feedback::FeedbackSetup s;
        s.base_url = fake.base_url();
        s.app_version = "0.5.1.3";
        s.subject = QStringLiteral("The break timer");
        s.kind = QStringLiteral("bug");
        gui::feedback::FeedbackDialog form(shot_ports, std::move(s), &window);
        form.message_box()->insertPlainText(
            QStringLiteral("It rang twice after I paused it, and the second ring had no sound."));
        form.email_field()->setText(QStringLiteral("sam@example.com"));
        form.star_pill()->set_rating(4);
        form.show();
        shoot(form, "feedback-form");

        // Sent: the thank-you in place.
        form.send();
        if (!wait_for([&] { return form.thanked(); })) fail("the feedback was not taken");
        if (fake.count("POST /v1/feedback") != 1) fail("the stand-in saw no feedback");
        shoot(form, "feedback-sent");
        form.reject();
    }
    window.hide();
    settle(200);
    {  // The first-launch note, with no parent, as the start shows it.
        gui::feedback::welcome::FeedbackWelcomeDialog note;
        note.show();
        shoot(note, "feedback-welcome");
        note.reject();
    }
    wait_for([] { return gui::feedback::FeedbackWorker::live() == 0; });
    return orvane::test::shots::finish("feedback");
}
