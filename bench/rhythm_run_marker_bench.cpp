// The rhythm analysis over 60 days at the mission store's caps (200 activity
// lines and 300 nudges a day; target under 20 ms), and a start's run marker
// work: begin_run plus record_exit (target under 5 ms).
#include <benchmark/benchmark.h>

#include <QDate>
#include <filesystem>

#include "bench_util.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "data/mission_store.h"
#include "data/rhythm.h"

namespace orvane {
namespace {

const char* const kClasses[] = {"on_task", "probably_on_task", "distracted", "probably_distracted", "unclear"};
const char* const kRhythmApps[] = {"code.exe", "chrome.exe", "slack.exe", "steam.exe", "Orvane.exe", "discord.exe"};

void BM_RhythmAnalyze60DaysAtCaps(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = dir.file("rhythm-missions.json");
    std::filesystem::remove(path);
    ManualClock clock;
    ScopedClock use(clock);
    MissionStore store(path);
    const QDate today = QDate::currentDate();
    for (int back = 59; back >= 0; --back) {
        clock.set_local(QDateTime(today.addDays(-back), QTime(8, 0)));
        DailyMission day;
        day.main_goal = "Write the chapter";
        day.status = back % 3 == 0 ? "completed" : "active";
        store.set_mission(day);
        for (int i = 0; i < 200; ++i) {
            ActivityEvent e;
            e.timestamp = orvane::now() + i * 180.0;
            e.classification = kClasses[i % 5];
            e.app_name = kRhythmApps[i % 6];
            e.window_title = "A window title of ordinary length";
            store.log_event(e);
        }
        for (int i = 0; i < 300; ++i) store.record_nudge("Back to the chapter?", "drift", "drifting", "nudge");
        store.add_minutes("focused", 240);
    }
    clock.set_local(QDateTime(today, QTime(20, 0)));
    for (auto _ : state) {
        RhythmReport r = analyze(store, 60);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RhythmAnalyze60DaysAtCaps)->Unit(benchmark::kMillisecond);

void BM_RunMarkerBeginAndExit(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string folder = dir.file("run-marker-logs");
    std::filesystem::create_directories(folder);
    log::init(dir.file("run-marker-app-log"));  // the lines of each start stay in the work folder
    for (auto _ : state) {
        RunMarker marker([] { return std::int64_t{4242}; });
        benchmark::DoNotOptimize(marker.begin_run("1.0.0", folder));
        marker.record_exit(exit_reason::TRAY_QUIT);
    }
}
BENCHMARK(BM_RunMarkerBeginAndExit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
