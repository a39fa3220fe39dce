// Screenshots of the dispatcher's questions on a private X display with
// openbox: turning on a privacy setting and loosening a rule, each on the
// main window as the modal asker shows it, written to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/companion_chat/companion/day_seams.h"
#include "gui/companion_chat/companion/questions.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui;
namespace shots = orvane::test::shots;

namespace {

void shot(QWidget* owner, const companion::Question& q, const char* name) {
    gui::controls::MessageDialog* box = companion::question_box(owner, q);
    box->setWindowModality(Qt::NonModal);  // shown, not run: the program here takes the picture
    box->show();
    shots::settle(700);
    shots::save_window(box, QLatin1String(name));
    delete box;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("question-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1280x800x24", .white_root = true});
    if (!why.empty()) {
        std::printf("question screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    shots::open_folder();

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json");
    shots::product_look(app, config);
    QMainWindow window;
    window.resize(900, 660);
    window.show();
    shots::settle(500);
    shot(&window, companion::privacy_question("store_screenshots", true), "question-privacy");
    shot(&window,
         companion::loosening_question(json{{"action", "remove_blocked_website"}, {"value", "news.example"}}, nullptr),
         "question-loosen");
    // The two browser boxes of a message for a browser.
    for (const auto& [box, connect, name] :
         {std::tuple{companion::BrowserBox{QStringLiteral("Which browser?"),
                                           QStringLiteral("More than one of your browsers answers to chrome."),
                                           QStringLiteral("Which one should get it?"),
                                           {QStringLiteral("Send to Chrome"), QStringLiteral("Send to Chrome Beta")}},
                     false, "question-which-browser"},
          std::tuple{companion::BrowserBox{QStringLiteral("No browser to send that to"),
                                           QStringLiteral("No browser is connected yet, so there is nowhere to put that."),
                                           QStringLiteral("Open the browser you want, add the Orvane extension to it, "
                                                          "and press Connect this browser inside the extension."),
                                           {QStringLiteral("Show me a code instead"), QStringLiteral("Close")}},
                     true, "question-connect-browser"}}) {
        gui::controls::MessageDialog* b = companion::browser_box(&window, box, connect);
        b->setWindowModality(Qt::NonModal);
        b->show();
        shots::settle(700);
        shots::save_window(b, QLatin1String(name));
        delete b;
    }
    return shots::failures() ? 1 : 0;
}
