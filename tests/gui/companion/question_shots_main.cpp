// Screenshots of the dispatcher's questions on a private X display with
// openbox: turning on a privacy setting and loosening a rule, each on the
// main window as the modal asker shows it, written to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/companion/questions.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui;
namespace shots = orvane::test::shots;

namespace {

void shot(QWidget* owner, const companion::Question& q, const char* name) {
    QMessageBox* box = companion::question_box(owner, q);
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
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    QMainWindow window;
    window.resize(900, 660);
    window.show();
    shots::settle(500);
    shot(&window, companion::privacy_question("store_screenshots", true), "question-privacy");
    shot(&window,
         companion::loosening_question(json{{"action", "remove_blocked_website"}, {"value", "news.example"}}, nullptr),
         "question-loosen");
    return shots::failures() ? 1 : 0;
}
