// How often config.json is written while a wind-down budget and a plan of
// time blocks both run at a 1-second interval.  One iteration is one minute
// of ticks on a manual clock; the counter config_writes_per_min is the
// number of times the file was replaced (each write puts a new file in
// place, so a changed inode is one write).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "bench_util.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "monitor/day_shape.h"

namespace orvane {
namespace {

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void BM_DayShapeConfigWrites(benchmark::State& state) {
    bench::WorkDir dir;
    ManualClock clock;
    ScopedClock scoped{clock};
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const std::string path = dir.file("config.json");
    ConfigManager config(path);
    DayShape::Services s;
    s.config = &config;
    DayShape day(std::move(s));
    day.start_wind_down(960);
    day.start_time_blocks(json::array({{{"label", "Write"}, {"minutes", 480}}, {{"label", "Walk"}, {"minutes", 30}}}),
                          false);
    long long writes = 0, minutes = 0;
    for (auto _ : state) {
        ino_t last = inode_of(path);
        // Each step writes the file at most once; two writes in a row may
        // reuse the first inode, so the file is looked at after each.
        const auto count = [&] {
            const ino_t now_ino = inode_of(path);
            if (now_ino != last) ++writes;
            last = now_ino;
        };
        for (int i = 0; i < 60; ++i) {
            clock.advance(1);
            day.wind_down_tick(1);
            count();
            day.time_blocks_tick(1);
            count();
        }
        ++minutes;
    }
    state.counters["config_writes_per_min"] = static_cast<double>(writes) / static_cast<double>(std::max(1LL, minutes));
}
BENCHMARK(BM_DayShapeConfigWrites)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace orvane
