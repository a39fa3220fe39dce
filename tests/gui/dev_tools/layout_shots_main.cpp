// The main window narrowed by "Narrow window: 793 px" on a private X display
// with openbox, in <build>/screenshots/dev-narrow-793.png: the header given
// ground to icons and the Settings page at that width, whose clipping audit
// it prints.  Exits 77 (skipped)
// where Xvfb or openbox is missing.
#include <QApplication>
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
#include "gui/toolkit/controls/header_chrome.h"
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
    orvane::test::PrivateHome home("dev-layout-shots");
    if (!home.valid()) return 2;
    ::unsetenv("ZUVEVE_DEV");
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "narrow window")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    settings::dev_mode.set(config, true);

    orvane::test::DeveloperFrame frame;
    // The program's ports, the result dialogs read instead of shown.
    orvane::test::AnsweredDialogs ports;
    orvane::test::DevResults results{ports.answer};
    gui::dashboard::Dashboard window(ports, frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1240, 800);
    window.show_and_raise();
    window.switch_to_tab(QStringLiteral("Settings"));
    shots::settle(400);

    dev::DevTools* tools = dev::DevTools::of(window);
    if (!tools) tools = new dev::DevTools(window);
    check(tools->run_handler("_dev_narrow_window"), "no narrow-window handler");
    shots::settle(600);
    check(window.width() == 793, "the window is not 793 px wide");
    check(!results.shown().empty() && results.last().title == QLatin1String("Narrow window"), "no narrow result");
    if (auto* chrome = window.header_parts().header_chrome.data())
        check(chrome->collapsed_count() > 0, "nothing in the header gave ground at 793 px");
    shots::save_window(&window, QStringLiteral("dev-narrow-793"));

    // The clipping audit of the page on screen at that width.
    check(tools->run_handler("_dev_audit_this_page"), "no audit handler");
    if (!results.shown().empty() && results.last().title == QLatin1String("Narrow window audit"))
        std::printf("%s\n", results.last().message.toUtf8().constData());
    else check(false, "the audit said nothing");

    check(tools->run_handler("_dev_narrow_window"), "the second press did not run");
    shots::settle(300);
    check(window.width() == 1240, "the window did not come back to 1240 px");
    return shots::finish("narrow window");
}
