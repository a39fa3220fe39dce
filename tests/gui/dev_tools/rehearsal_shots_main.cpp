// A screenshot of the restore rehearsal's report on a private X display
// with openbox, in <build>/screenshots: the rehearsal is pressed for real
// (a scratch copy under the temporary folder) and its result dialog is
// shown over the main window (dev-rehearsal-restore.png).  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/dev_results.h"
#include "fakes/developer_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"

namespace {

using namespace orvane;
namespace dev = orvane::gui::dev_tools;
namespace shots = orvane::test::shots;

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("check failed: %s\n", what);
    ++shots::failures();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("rehearsal-shots");
    if (!home.valid()) return 2;
    ::unsetenv("ZUVEVE_DEV");
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "restore rehearsal")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    settings::dev_mode.set(config, true);

    orvane::test::DeveloperFrame frame;
    // The program's ports, the rehearsal's report read instead of shown.
    orvane::test::AnsweredDialogs ports;
    gui::dashboard::Dashboard window(ports, frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1240, 900);
    window.show_and_raise();
    shots::settle(400);

    dev::DevTools* tools = dev::DevTools::of(window);
    check(tools != nullptr, "no developer section in developer mode");
    orvane::test::ShownResult shown;
    if (tools) {
        orvane::test::DevResults results{ports.answer};
        check(tools->run_handler("_dev_restore_rehearsal"), "the rehearsal did not run");
        check(tools->wait_for_workers(60000), "the rehearsal did not end");
        for (int i = 0; i < 200 && results.shown().empty(); ++i) QTest::qWait(10);
        check(!results.shown().empty(), "the rehearsal gave no report");
        if (!results.shown().empty()) shown = results.last();
        check(!shown.error, "the rehearsal failed");
    }
    auto* dialog = new dev::DevResultDialog(shown.title, shown.message, shown.error, window.ui(), &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    shots::settle(400);
    shots::save_window(dialog, QStringLiteral("dev-rehearsal-restore"));
    dialog->close();
    return shots::finish("restore rehearsal");
}
