// Screenshots of the developer section on a private X display with
// openbox, in <build>/screenshots: the section in the main window's
// Settings page after a search for "preview nudge" (dev-section.png) and for
// "browser" (dev-section-browser.png), and
// the result dialog over the window (dev-result.png).  Exits 77 (skipped)
// where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/developer_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/backend.h"
#include "gui/developer/dev_tools/dev_page.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"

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
    orvane::test::PrivateHome home("dev-tools-shots");
    if (!home.valid()) return 2;
    ::unsetenv("ZUVEVE_DEV");
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "developer section")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    settings::dev_mode.set(config, true);
    settings::zuveve_backend_url.set(config, dev::dev_backend_staging().toStdString());

    orvane::test::DeveloperFrame frame;
    gui::dashboard::Dashboard window(orvane::test::program_ports(), frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1240, 900);
    window.show_and_raise();
    shots::settle(400);

    dev::DevTools* tools = dev::DevTools::of(window);
    check(tools && tools->section(), "no developer section in developer mode");
    auto* page = window.settings_page();
    check(page && page->open_settings_category(QStringLiteral("advanced")), "About & advanced did not open");
    if (tools && tools->section() && page) {
        tools->section()->setExpanded(true);
        shots::settle(500);
        tools->page()->search_field()->setText(QStringLiteral("preview nudge"));
        tools->page()->apply_search();
        shots::settle(300);
        if (page->settings_scroll) page->settings_scroll->ensureWidgetVisible(tools->section(), 0, 0);
        // The section's header at the top of the view.
        if (page->settings_scroll) {
            const int y = tools->section()->mapTo(page->settings_scroll->widget(), QPoint(0, 0)).y();
            page->settings_scroll->verticalScrollBar()->setValue(y - 8);
        }
        shots::save_window(&window, QStringLiteral("dev-section"));
        check(!tools->page()->count_line()->isHidden(), "the count line is hidden after a search");

        // The agent access, pairing and browser extension buttons.
        tools->page()->search_field()->setText(QStringLiteral("browser"));
        tools->page()->apply_search();
        shots::settle(300);
        if (page->settings_scroll) {
            const int y = tools->section()->mapTo(page->settings_scroll->widget(), QPoint(0, 0)).y();
            page->settings_scroll->verticalScrollBar()->setValue(y - 8);
        }
        shots::save_window(&window, QStringLiteral("dev-section-browser"));
    }

    // The result dialog over the window, as a planning readout shows it.
    QString message = QStringLiteral(
        "Status: proposed\nSummary: three days, six blocks, one note\n\nProblems:\n  none\n\nWhat was said:\n"
        "  Monday: Write the voiceover (90 min), Lunch (45 min), Capture the catch scene (60 min)\n"
        "  Tuesday: Deep work on the launch video (50 min), Break (10 min), Answer email (30 min)\n"
        "  Wednesday: Go through the inbox, Update the FAQ\n\nNote: a sample plan from the pretend app.");
    auto* dialog =
        new dev::DevResultDialog(QStringLiteral("A plan from the pretend app"), message, false, window.ui(), &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    shots::settle(400);
    shots::save_window(dialog, QStringLiteral("dev-result"));
    dialog->close();
    return shots::finish("developer section");
}
