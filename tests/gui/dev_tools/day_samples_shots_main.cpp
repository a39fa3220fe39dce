// Screenshots of the day samples on a private X display with openbox, in
// <build>/screenshots: the question asked before sample tasks go into the
// person's data, over the main window (dev-confirm-samples.png).  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "fakes/developer_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/sample_guard.h"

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
    orvane::test::PrivateHome home("day-samples-shots");
    if (!home.valid()) return 2;
    ::unsetenv("ZUVEVE_DEV");
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "day samples")) return 77;

    QApplication app(argc, argv);
    // The private home's data folder stands in for the person's own.
    ConfigManager config(app_data_root() + "/config.json", default_config());
    shots::product_look(app, config);
    settings::dev_mode.set(config, true);

    orvane::test::DeveloperFrame frame;
    gui::dashboard::Dashboard window(orvane::test::program_ports(), frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1240, 900);
    window.show_and_raise();
    shots::settle(400);
    dev::DevTools* tools = dev::DevTools::of(window);
    check(tools && dev::dev_on_real_data(*tools), "the private data folder does not count as real");

    dev::SampleQuestion q;
    q.title = QStringLiteral("Task mode: fill a sample day");
    q.writes = {QStringLiteral("Five sample tasks at the end of today's list, one of them already done (\"Reply to the "
                               "three support emails\", \"Write the CSV export writer\" and three more). Any already "
                               "on the list are skipped."),
                QStringLiteral("The task log records them like any task you write.")};
    q.undo = QStringLiteral("Take them off Today one by one afterwards; the task log keeps them as removed.");
    std::unique_ptr<gui::controls::MessageDialog> box(dev::sample_question_box(&window, q, false));
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
    shots::settle(400);
    check(box->default_button() && box->default_button()->text() == QStringLiteral("Cancel"),
          "Cancel is not the default");
    shots::save_window(box.get(), QStringLiteral("dev-confirm-samples"));
    box->close();
    return shots::finish("day samples");
}
