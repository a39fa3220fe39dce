// Screenshots of the developer section's nudge card previews, in
// <build>/screenshots.  Run plain, on a private X display with openbox: the
// tallest card in a 1366x540 window (dev-overlay-laptop-540.png) with the
// main button on screen at every laptop size, and, the display having two X
// screens, the card seated on the screen the mouse is not on and a card
// closed before it settled.  Run with "two-monitors", on the offscreen
// platform set up with two monitors side by side: the card on the monitor
// the mouse is not on with the other one dimmed
// (dev-overlay-other-monitor.png).  The toolkit lists neither Xvfb's
// Xinerama heads (it reads monitors from RandR only, which shows one) nor
// side-by-side X screens (both start at the origin, and a dim never covers a
// screen that overlaps the card's), so the dim is seen offscreen.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/overlay_previews.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/nudges/takeover/screen_dim.h"

namespace {

using namespace orvane;
namespace dev = orvane::gui::dev_tools;
namespace shots = orvane::test::shots;

void check(bool ok, const char* what, const QString& detail = {}) {
    if (ok) return;
    std::printf("check failed: %s\n%s\n", what, qPrintable(detail));
    ++shots::failures();
}

}  // namespace

// The card on the monitor the mouse is not on, the other one dimmed, both
// monitors side by side in one picture.
int two_monitors(int argc, char** argv, const orvane::test::PrivateHome& home) {
    const QString conf = home.path() + QStringLiteral("/screens.json");
    {
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(R"({"screens": [
            {"name": "left", "x": 0, "y": 0, "width": 1600, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "right", "x": 1600, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})");
    }
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + conf).toUtf8().constData(), 1);
    shots::open_folder();
    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    orvane::test::AnsweredDialogs ports;
    orvane::test::DevResults results{ports.answer};
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* tools = new dev::DevTools(window);
    const auto screens = gui::takeover::all_screens();
    check(screens.size() == 2, "the offscreen platform does not show two monitors");
    if (screens.size() != 2) return shots::finish("two-monitor overlay preview");
    QCursor::setPos(screens[0], screens[0]->geometry().center());
    tools->run_handler("_dev_preview_overlay_other_monitor");
    auto* previews = tools->findChild<dev::OverlayPreviews*>();
    gui::overlay::OverlayWindow* card = previews ? previews->other_monitor_card() : nullptr;
    check(card != nullptr, "no card on the other monitor", results.shown().empty() ? "" : results.last().message);
    if (card) {
        shots::settle(1500);
        check(screens[1]->geometry().contains(card->geometry().center()), "the card is not on the other monitor");
        // Each window where it stands, the mouse's monitor first.
        QRect desktop;
        for (QScreen* s : screens) desktop = desktop.united(s->geometry());
        QPixmap both(desktop.size());
        both.fill(Qt::black);
        {
            QPainter p(&both);
            for (QWidget* w : card->takeover()->windows())
                if (w->isVisible()) p.drawPixmap(w->geometry().topLeft() - desktop.topLeft(), w->grab());
        }
        shots::save_pixmap(both, QStringLiteral("dev-overlay-other-monitor"));
        card->answer(QStringLiteral("ack"));
        shots::settle(900);
        const QString report = results.shown().empty() ? QString() : results.last().message;
        std::printf("%s\n", qPrintable(report));
        check(report.contains("Fired the real nudge on monitor 2 of 2 (1280x800)"), "wrong monitor", report);
        check(report.contains("other monitors dimmed 1  (expected 1)"), "the first monitor was not dimmed", report);
        check(report.contains("closed with ......... ack"), "closing answer", report);
        check(!results.last().error, "reported as an error", report);
    }
    return shots::finish("two-monitor overlay preview");
}

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("dev-overlay-shots");
    if (!home.valid()) return 2;
    if (argc > 1 && std::strcmp(argv[1], "two-monitors") == 0) return two_monitors(argc, argv, home);
    orvane::test::XSession session;
    const std::string why =
        session.start({.window_manager = true, .screen = "1600x900x24", .more_screens = {"1280x800x24"}});
    if (!why.empty()) {
        std::printf("overlay preview screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    shots::open_folder();

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    orvane::test::AnsweredDialogs ports;
    orvane::test::DevResults results{ports.answer};
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* tools = new dev::DevTools(window);
    const auto screens = gui::takeover::all_screens();
    std::printf("screens: %d\n", static_cast<int>(screens.size()));
    check(screens.size() == 2, "the display does not show two monitors");

    // The laptop sizes, the last one on the picture.
    if (!screens.empty()) QCursor::setPos(screens[0], QPoint(200, 200));
    shots::settle(200);
    dev::OverlayPreviews* previews = nullptr;
    for (const dev::LaptopSize& size : dev::dev_laptop_sizes()) {
        tools->run_handler("_dev_preview_overlay_laptop");
        previews = tools->findChild<dev::OverlayPreviews*>();
        shots::settle(300);
        const QString report = results.shown().empty() ? QString() : results.last().message;
        check(report.contains("Primary button is ON SCREEN."), "a laptop size pushed the main button off screen",
              report);
        if (size.height == 540 && previews && previews->laptop_card()) {
            gui::overlay::OverlayWindow* card = previews->laptop_card();
            shots::settle(900);
            std::printf("%s\n", qPrintable(report));
            shots::save_area(card->frameGeometry(), QStringLiteral("dev-overlay-laptop-540"));
            card->answer(QStringLiteral("ack"));
        }
    }
    shots::settle(500);

    // The other monitor: the mouse on the first, the card on the second.
    if (screens.size() == 2) {
        QCursor::setPos(screens[0], screens[0]->geometry().center());
        shots::settle(200);
        results.clear();
        tools->run_handler("_dev_preview_overlay_other_monitor");
        gui::overlay::OverlayWindow* card = previews ? previews->other_monitor_card() : nullptr;
        check(card != nullptr, "no card on the other monitor", results.shown().empty() ? "" : results.last().message);
        if (card) {
            shots::settle(1500);
            check(card->screen() == screens[1], "the card is not on the other monitor");
            card->answer(QStringLiteral("ack"));
            shots::settle(900);
            const QString report = results.shown().empty() ? QString() : results.last().message;
            std::printf("%s\n", qPrintable(report));
            check(report.contains("Fired the real nudge on monitor 2 of 2 (1280x800)"), "wrong monitor", report);
            check(report.contains("safety net .......... not needed, the card was on screen"), "safety net", report);
            check(report.contains("closed with ......... ack"), "closing answer", report);
            check(!results.last().error, "reported as an error", report);
        }

        // Closed before the card settled.
        results.clear();
        tools->run_handler("_dev_preview_overlay_other_monitor");
        if (previews && previews->other_monitor_card()) previews->other_monitor_card()->answer(QStringLiteral("ack"));
        shots::settle(900);
        const QString early = results.shown().empty() ? QString() : results.last().message;
        check(early.contains("did not run (closed before the card had settled, about half a second)"),
              "an early close did not say the net did not run", early);
    }
    return shots::finish("overlay preview");
}
