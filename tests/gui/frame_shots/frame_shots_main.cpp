// Screenshots of the main window's frame at its default size and at a
// laptop size, on a private X display with openbox, written to
// <build>/screenshots/frame-<w>x<h>.png; then the sidebar rail labelled,
// folded and halfway through a fold (rail-open.png, rail-folded.png,
// rail-slide-50.png: the rail and the page cover at openness 0.5).  Exits 77 (skipped) where Xvfb or
// openbox is missing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <cstdio>
#include <cstdlib>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"

namespace {

using orvane::test::shots::settle;

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("frame");
    if (!home.valid()) return 2;

    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x900x24", "frame")) return 77;

    QApplication app(argc, argv);
    orvane::gui::theme::typography::load_app_fonts();
    app.setFont(orvane::gui::theme::typography::app_default_font());
    orvane::ConfigManager config(home.path().toStdString() + "/config.json", orvane::default_config());
    orvane::gui::theme::palettes::apply(&config);

    for (const QSize size : {QSize(900, 660), QSize(1280, 800)}) {
        orvane::gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
        window.resize(size);
        window.move(40, 30);
        window.show_and_raise();
        settle(900);
        orvane::test::shots::save_window(&window, QStringLiteral("frame-%1x%2").arg(size.width()).arg(size.height()));
        window.hide();
    }
    {
        orvane::gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
        window.resize(1280, 800);
        window.move(40, 30);
        window.show_and_raise();
        settle(900);
        auto* shell = window.tabs();
        shell->set_tour_link(QString(), true);
        shell->setCurrentIndex(7);
        settle(400);
        const auto save = [&](const char* name) { orvane::test::shots::save_window(&window, QString::fromLatin1(name)); };
        save("rail-open");
        shell->set_nav_folded(true);
        settle(400);
        save("rail-folded");
        shell->set_nav_folded(false);
        settle(400);
        shell->set_nav_folded(true, true);
        if (auto* anim = shell->tabBar()->slide_animation()) {
            anim->pause();
            shell->tabBar()->apply_openness(0.5);
            settle(400);
            save("rail-slide-50");
            anim->setCurrentTime(anim->duration());
        } else {
            std::printf("the fold did not slide\n");
            ++orvane::test::shots::failures();
        }
        window.hide();
    }
    return orvane::test::shots::finish("frame");
}
