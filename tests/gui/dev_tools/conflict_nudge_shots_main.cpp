// The developer section's sticky warning on a private X display with
// openbox: nudges are quiet, the button is pressed on the main window, and
// the nudge card shows anyway with its dismiss held for the first seconds
// (dev-sticky-warning.png in <build>/screenshots).  Exits 77 (skipped) where
// Xvfb or openbox is missing.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/theme/motion.h"
#include "monitor/quieting.h"

namespace {

using namespace orvane;
namespace shots = orvane::test::shots;

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("check failed: %s\n", what);
    ++shots::failures();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("conflict-nudge-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x900x24", "sticky warning")) return 77;

    QApplication app(argc, argv);
    gui::theme::motion::set_reduce_motion(true);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    quiet::set_muted(config, quiet::NUDGES, true);

    orvane::test::BareDeveloperFrame frame;
    gui::dashboard::Dashboard window(orvane::test::program_ports(), frame, &config, false,
                                     gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1200, 800);
    window.show_and_raise();
    shots::settle(400);
    auto* dev = new gui::dev_tools::DevTools(window);

    gui::interventions::Inputs in;
    in.config = &config;
    in.window = &window;
    in.surfaces.make_card = gui::interventions::real_nudge_card;
    in.surfaces.make_self_care = gui::interventions::real_self_care;
    gui::interventions::Interventions iv(orvane::test::program_ports(), in);
    QObject::connect(&window, &gui::dashboard::Dashboard::manual_warning, &iv,
                     [&iv](const QString& m, const QString& s, const json& r) { iv.show_overlay(m, s, r); });
    orvane::test::ScriptedPreviews previews;
    previews.nudge = [&iv](const QString& m) { iv.on_triggered_nudge(m); };
    frame.bare_developer.previews = &previews;

    check(dev->run_handler("_dev_test_sticky_overlay"), "the sticky warning has no handler");
    check(iv.active_overlays().size() == 1, "no card while nudges are quiet");
    if (!iv.active_overlays().empty()) {
        gui::overlay::OverlayWindow* card = iv.active_overlays().front();
        shots::settle_still(card);
        card->answer(QStringLiteral("dismiss"));
        shots::settle(200);
        check(iv.active_overlays().size() == 1 && card->isVisible(), "the card went while locked");
        check(card->locked() && card->lock_left() > 0, "the card is not locked");
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) shots::save_area(screen->geometry(), QStringLiteral("dev-sticky-warning"));
    }
    return shots::finish("sticky warning");
}
