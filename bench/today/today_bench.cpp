// The Today page's one repaint, offscreen, over a real mission store on a
// temporary folder with 50 and 200 tasks on today's list: a full rebuild
// (a title changed, every row is built again) and the counts-only path (a
// counter changed, as the monitor's tick causes up to ten times a second).
// Each case repaints 100 times (ten seconds of a counter changing every
// 100 ms) and reports the median and the 95th percentile.  Targets: a full
// rebuild of 50 tasks under 16 ms, counts-only at 200 tasks under 2 ms.
// The repaint reads the store's memory only: the file is never read.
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
#include "data/mission_store.h"
#include "gui/theme/palettes.h"
#include "gui/today/today_page.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 100;

void fill_today(MissionStore& store, int tasks) {
    DailyMission d;
    d.main_goal = "Ship the quarterly report";
    for (int i = 0; i < tasks; ++i) {
        Task t;
        t.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
        t.status = i % 5 == 0 ? "completed" : "pending";
        t.description = i % 3 == 0 ? "a note" : "";
        t.recurring = i % 7 == 0 ? "daily" : "";
        d.tasks.push_back(std::move(t));
    }
    store.set_mission(d);
}

void run_case(benchmark::State& state, bool full) {
    const int tasks = static_cast<int>(state.range(0));
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    MissionStore store(dir.path().toStdString() + "/missions.json");
    fill_today(store, tasks);
    gui::today::TodayWindow w;
    w.config = &config;
    w.missions = &store;
    gui::today::TodayPage page(w);
    page.resize(1280, 900);
    page.show();
    QCoreApplication::processEvents();
    // The page is driven by hand here: each sample times exactly one repaint.
    QObject::disconnect(&store, nullptr, &page, nullptr);

    std::vector<double> ms;
    ms.reserve(kSamples);
    int round = 0;
    const int rebuilds_before = page.row_rebuilds();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            if (full)
                store.update(today_str(), [&](DailyMission& d) {
                    d.tasks[1].title = "Renamed " + std::to_string(++round);
                });
            else
                store.add_minutes("focused", 0.05);
            const auto t0 = std::chrono::steady_clock::now();
            page.refresh_today();
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kSamples);
    }
    orvane::bench::report_median_p95(state, ms);
    state.counters["rebuilds"] = page.row_rebuilds() - rebuilds_before;
    store.flush();
}

void BM_TodayFullRebuild(benchmark::State& state) {
    run_case(state, true);
    state.SetLabel("target: 50 tasks < 16 ms");
}
void BM_TodayCountsOnly(benchmark::State& state) {
    run_case(state, false);
    state.SetLabel("target: 200 tasks < 2 ms");
}
BENCHMARK(BM_TodayFullRebuild)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayCountsOnly)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
