// The window's overview tick, offscreen, on a scripted monitor with 40
// visible windows: the tick as the 3000 ms refresh runs it (a manual clock
// moved 3 s before each), so the windows are listed on every other tick.
// 200 ticks; reports the median and the 95th percentile and how many ticks
// listed the windows.  Target: median under 3 ms, listings on half the ticks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gui/window/dashboard/real_ui_ports.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/theme/palettes.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/today_tab.h"
#include "monitor/window_monitor.h"
#include "timed_samples.h"
#include "private_home.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"

namespace {

using namespace orvane;
QTemporaryDir* g_overview_home = nullptr;
constexpr int kTicks = 200;

struct BenchMonitor : monitor::WindowMonitor {
    std::vector<std::string> visible;
    mutable int listings = 0;
    std::optional<std::string> last_app() const override { return std::string("app07"); }
    std::map<std::string, double> app_timers() const override { return {{"app07", 1234.0}}; }
    std::vector<std::string> visible_apps() const override {
        ++listings;
        return visible;
    }
};

void BM_OverviewTick(benchmark::State& state) {
    QTemporaryDir dir(g_overview_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    MissionStore store(dir.path().toStdString() + "/missions.json");
    ManualClock clock;
    ScopedClock use(clock);
    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return gui::today::make_today_tab(w); };
    static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, stores, pages);
    auto monitor = std::make_shared<BenchMonitor>();
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
        monitor->visible.push_back("app" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    window.pause().monitor = [monitor]() -> std::shared_ptr<monitor::WindowMonitor> { return monitor; };
    window.resize(1280, 900);
    window.show();
    window.refresh_timer()->stop();  // driven by hand: one tick a sample
    QCoreApplication::processEvents();
    const int before = monitor->listings;
    orvane::bench::timed_samples(
        state, kTicks, [&] { window.refresh_overview(); },
        [&] { clock.advance(3.0); }, [] { QCoreApplication::processEvents(); });
    state.counters["listings"] = monitor->listings - before;
    state.counters["ticks"] = kTicks;
    state.SetLabel("target: median < 3 ms, windows listed every other tick");
}
BENCHMARK(BM_OverviewTick)->Arg(40)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_overview_home); }
