// The timers' once-a-second work, offscreen, on a real timer store in a
// temporary folder: the pill's settle over 60 timers with nothing due
// (target under 0.1 ms, and no file written), and the Clock tab's repaint
// with 20 running timers (target under 2 ms, and no row built again).
// Each reports the median and the 95th percentile of 1000 samples.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/clock_engine.h"
#include "data/timers.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 1000;

void BM_SettleNothingDue(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    TimerStore store(dir.path().toStdString() + "/timers.json");
    // 60 timers: 10 running countdowns a day long, 5 paused, 5 count-ups,
    // 40 ended.
    for (int i = 0; i < 60; ++i) {
        const bool up = i >= 15 && i < 20;
        const Timer t = store.start({.mode = up ? "countup" : "countdown", .label = "t", .length_sec = 86400,
                                     .lane = i});
        if (i >= 10 && i < 15) store.pause(t.id);
        if (i >= 20) store.stop(t.id);
    }
    store.flush();
    const auto writes = store.writer().writes();
    std::size_t changed = 0;
    orvane::bench::timed_samples(state, kSamples, [&] { changed += store.settle().size(); });
    store.flush();
    state.counters["changed"] = static_cast<double>(changed);
    state.counters["writes"] = static_cast<double>(store.writer().writes() - writes);
    state.SetLabel("target: < 0.1 ms, no write");
}

void BM_ClockTabRepaint(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    ClockEngine engine(&config);
    TimerStore store(dir.path().toStdString() + "/timers.json");
    for (int i = 0; i < 20; ++i)
        store.start({.mode = i % 4 == 0 ? "countup" : "countdown", .label = "Timer " + std::to_string(i),
                     .length_sec = 86400});
    gui::clock_panel::ClockPanel panel(&config, &engine, nullptr, &store);
    panel.resize(1000, 800);
    panel.show();
    QCoreApplication::processEvents();
    const int built = panel.rows_built();
    orvane::bench::timed_samples(state, kSamples, [&] { panel.repaint_clocks(); });
    state.counters["rows_built"] = panel.rows_built() - built;
    store.flush();
    state.SetLabel("target: < 2 ms, no row rebuilt");
}

BENCHMARK(BM_SettleNothingDue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockTabRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
