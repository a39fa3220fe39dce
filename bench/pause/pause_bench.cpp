// The main window's 3000 ms quiet work with nothing changed, offscreen: the
// Focus pill's repaint, the status word's pause operations and the honesty
// check-in.  Target under 0.5 ms and no widget setter called.  Two states:
// running (nothing muted, nothing paused), and a timed pause with the
// status word in its resume form and the check-in switched off (while
// anything is quiet the check-in stamps its stretch in the configuration on
// every ask, which is the quiet module's own cost).  Each reports the
// median and the 95th percentile of 1000 samples.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "gui/window/dashboard/real_ui_ports.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/pause_controls.h"
#include "oslayer/fake/fake_os.h"
#include "timed_samples.h"
#include "private_home.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"

namespace {

using namespace orvane;
using orvane::gui::dashboard::Dashboard;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 1000;

void run_refresh(benchmark::State& state, bool paused) {
    os::fake::ScopedFakePlatform platform;
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
    Dashboard window(ports, orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
    window.resize(1280, 760);
    auto& pause = window.pause();
    if (paused) {
        settings::quiet_checkin_enabled.set(config, false);
        pause._set_dnd_minutes(600);
    }
    const auto once = [&] {
        pause._refresh_dnd_button();
        if (pause._dnd_button_says_paused()) pause._status_word_as_resume(QStringLiteral("On break, 600 min left."));
        pause._show_status_word(true);
        pause._maybe_quiet_checkin();
    };
    once();
    QCoreApplication::processEvents();
    const int sets = pause.widget_sets();
    orvane::bench::timed_samples(state, kSamples, once);
    state.counters["widget_sets"] = pause.widget_sets() - sets;
    state.SetLabel("target: < 0.5 ms, no widget setter");
}

void BM_QuietRefreshRunning(benchmark::State& state) { run_refresh(state, false); }
void BM_QuietRefreshTimedPause(benchmark::State& state) { run_refresh(state, true); }

BENCHMARK(BM_QuietRefreshRunning)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuietRefreshTimedPause)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
