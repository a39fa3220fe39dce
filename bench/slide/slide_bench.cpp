// One step of the sidebar's fold slide in a 1920 x 1080 main window,
// offscreen: apply an openness, let the rail's rows settle and repaint the
// rail and the page cover.  Target: under 4 ms a step (a 200 ms slide at
// 60 frames a second leaves about 16 ms a frame for everything else too).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <cstdlib>
#include <memory>

#include "gui/window/dashboard/real_ui_ports.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"
#include "private_home.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"

namespace {

QTemporaryDir* g_home = nullptr;

void BM_RailSlideStep(benchmark::State& state) {
    orvane::ConfigManager config(g_home->path().toStdString() + "/config.json", orvane::default_config());
    orvane::gui::theme::palettes::apply(&config);
    static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
    orvane::gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    auto* shell = window.tabs();
    auto* nav = shell->tabBar();
    shell->set_tour_link(QString(), true);
    shell->set_nav_folded(true, true);
    if (!nav->slide_animation()) {
        state.SkipWithError("the fold did not slide");
        return;
    }
    nav->slide_animation()->pause();
    int i = 0;
    for (auto _ : state) {
        // Openness walks 0.0 .. 1.0 and back in twentieths.
        const int k = i++ % 40;
        const double o = (k <= 20 ? k : 40 - k) / 20.0;
        nav->apply_openness(o);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        nav->repaint();
        shell->cover()->repaint();
    }
    nav->slide_animation()->setCurrentTime(nav->slide_animation()->duration());
    state.SetLabel("one slide step at 1920x1080, target < 4 ms");
}
BENCHMARK(BM_RailSlideStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
