// Screenshots of per-page help on a private X display with openbox,
// written to <build>/screenshots/: help-page-corner (Companion's marker
// and gear), help-card (Companion's card over its
// page, outside the tour), help-card-tour-last (the tour's last card,
// Account, with "Done") and rail-help-links (the rail with a few pages
// read: "Continue app tour", "Mark all as read", amber and grey markers).
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/help_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/help/tab_help.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::test::shots::settle;

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("help");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1600x1000x24", "help")) return 77;

    QApplication app(argc, argv);
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    theme::palettes::apply(&config);
    settings::tab_help_seen.set(config, json::array({"Today", "Calendar"}));

    orvane::test::WithHelp<> parts;
    dashboard::Dashboard window(orvane::test::program_ports(), parts, &config, false, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.move(20, 20);
    window.resize(1280, 800);
    window.show_and_raise();
    settle(900);
    help::TabHelp& helps = help::tab_help_of(window);

    // The rail with its links and markers, two pages read.
    orvane::test::shots::save_widget(window.tabs()->tabBar(), QStringLiteral("rail-help-links"));

    // A card outside the tour over its page: Companion, with its gear.
    window.switch_to_tab(QStringLiteral("Companion"));
    settle(400);
    // The page's own corner: the gear beside the amber marker.
    if (help::TabWithHelp* page = helps.wrapper(QStringLiteral("Companion"))) {
        const QPoint corner = page->mapToGlobal(QPoint(page->width() - 160, 0));
        orvane::test::shots::save_area(QRect(corner, QSize(160, 48)), QStringLiteral("help-page-corner"));
    }
    helps.show_tab_help(QStringLiteral("Companion"));
    settle(600);
    const QRect both = window.frameGeometry().united(helps.open_card()->frameGeometry());
    orvane::test::shots::save_area(both, QStringLiteral("help-card"));

    // The tour's last card.
    helps.tab_help_next(QStringLiteral("Settings"));
    settle(900);
    help::HelpCard* last = helps.open_card();
    if (!last || last->key() != QStringLiteral("Account")) {
        std::printf("the tour's last card did not open\n");
        ++orvane::test::shots::failures();
    } else {
        orvane::test::shots::save_window(last, QStringLiteral("help-card-tour-last"));
        last->close();
    }
    settle(300);
    window.hide();
    return orvane::test::shots::finish("help");
}
