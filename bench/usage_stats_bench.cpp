// stats.json with 10,000 applications in one day (a long day of a tool
// that names each window's process), and a month of 30 days of 1,000: the
// load at start-up and the save the monitor makes every minute.  bench/run sets each beside its Python
// reference (json.load; json.dumps(indent=2, ensure_ascii=True) written and
// renamed, no fsync, as the save does).
#include <benchmark/benchmark.h>

#include <QDate>
#include <fstream>

#include "bench_util.h"
#include "core/json_writer.h"
#include "monitor/usage_stats.h"

namespace orvane {
namespace {

constexpr int kUsageApps = 10000;

std::string stats_file(const bench::WorkDir& dir) {
    const std::string path = dir.file("stats-10k.json");
    static bool written = false;
    if (!written) {
        std::string text;
        JsonWriter w(text, 2, true);
        w.begin_object();
        w.key(QDate::currentDate().toString(Qt::ISODate).toStdString());
        w.begin_object();
        for (int i = 0; i < kUsageApps; ++i) w.field("tool-" + std::to_string(i) + ".exe", 10.0 * (i % 97 + 1));
        w.end_object();
        w.end_object();
        std::ofstream(path) << text;
        written = true;
    }
    return path;
}

void BM_StatsLoad10k(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = stats_file(dir);
    std::size_t apps = 0;
    for (auto _ : state) apps = StatsManager(path).get_today().size();
    state.counters["apps"] = static_cast<double>(apps);
}
BENCHMARK(BM_StatsLoad10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// stats.json as a month of use leaves it: 30 days of 1,000 applications.
std::string month_file(const bench::WorkDir& dir) {
    const std::string path = dir.file("stats-30x1000.json");
    static bool written = false;
    if (!written) {
        std::string text;
        JsonWriter w(text, 2, true);
        w.begin_object();
        for (int d = 29; d >= 0; --d) {
            w.key(QDate::currentDate().addDays(-d).toString(Qt::ISODate).toStdString());
            w.begin_object();
            for (int i = 0; i < 1000; ++i) w.field("tool-" + std::to_string(i) + ".exe", 10.0 * ((i + d) % 97 + 1) + 0.5);
            w.end_object();
        }
        w.end_object();
        std::ofstream(path) << text;
        written = true;
    }
    return path;
}

void BM_StatsLoad30Days(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = month_file(dir);
    std::size_t apps = 0;
    for (auto _ : state) apps = StatsManager(path).get_today().size();
    state.counters["apps"] = static_cast<double>(apps);
}
BENCHMARK(BM_StatsLoad30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the parser's own walk (the fallback, and the read before):
// a byte-order mark in front is the one difference.
void BM_StatsLoad30DaysWalk(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = dir.file("stats-30x1000-walk.json");
    {
        std::ifstream in(month_file(dir), std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF" << in.rdbuf();
    }
    std::size_t apps = 0;
    for (auto _ : state) apps = StatsManager(path).get_today().size();
    state.counters["apps"] = static_cast<double>(apps);
}
BENCHMARK(BM_StatsLoad30DaysWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatsSave10k(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string copy = dir.file("stats-save.json");
    std::ofstream(copy) << std::ifstream(stats_file(dir)).rdbuf();
    StatsManager stats(copy);
    // Each save follows a tick's counting, as the monitor's minute does, so
    // every write carries a text the file does not hold yet.
    for (auto _ : state) {
        stats.record("tool-7.exe", 1.0);
        if (!stats.save()) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_StatsSave10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane
