// The roadmap digest over 500 goals (target under 1 ms): it goes into every
// prompt that carries the live situation, and it walks the whole tree (the
// links, the loop check, each listed root's roll-up) under the store's lock.
#include <benchmark/benchmark.h>

#include <QFile>
#include <memory>
#include <string>

#include "bench_util.h"
#include "data/goal_store.h"

namespace orvane {
namespace {

// 500 goals: 20 year roots (every fifth completed), each with 4 quarters
// of 5 months and a few finished months.
struct Roadmap {
    bench::WorkDir dir;
    std::unique_ptr<GoalStore> store;
    Roadmap() {
        const std::string path = dir.file("goals_bench.json");
        QFile::remove(QString::fromStdString(path));
        store = std::make_unique<GoalStore>(path);
        int n = 0;
        for (int r = 0; r < 20; ++r) {
            const Goal root = store->add("Roadmap goal number " + std::to_string(r), {.horizon = "year"});
            ++n;
            for (int q = 0; q < 4; ++q) {
                const Goal quarter = store->add("Quarter step " + std::to_string(q), {.horizon = "quarter", .parent_id = root.id});
                ++n;
                for (int m = 0; m < 5; ++m) {
                    const Goal month = store->add("Month step " + std::to_string(m), {.horizon = "month", .parent_id = quarter.id});
                    ++n;
                    if ((m + q + r) % 3 == 0) store->set_status(month.id, GOAL_COMPLETED);
                }
            }
            if (r % 5 == 0) store->set_status(root.id, GOAL_COMPLETED);
        }
        while (n < 500) {
            store->add("Loose goal " + std::to_string(n), {.horizon = "week"});
            ++n;
        }
        store->flush();
    }
};

Roadmap& roadmap() {
    static Roadmap r;
    return r;
}

void BM_GoalRoadmapDigest500(benchmark::State& state) {
    GoalStore& s = *roadmap().store;
    for (auto _ : state) benchmark::DoNotOptimize(s.roadmap_digest());
    state.counters["goals"] = static_cast<double>(s.goals().size());
}
BENCHMARK(BM_GoalRoadmapDigest500)->Unit(benchmark::kMicrosecond);

// The first digest after a change, which builds the tree again.
void BM_GoalRoadmapDigest500AfterChange(benchmark::State& state) {
    GoalStore& s = *roadmap().store;
    const std::string id = s.goals().back().id;
    for (auto _ : state) {
        state.PauseTiming();
        s.set_status(id, GOAL_ACTIVE);
        s.flush();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.roadmap_digest());
    }
}
BENCHMARK(BM_GoalRoadmapDigest500AfterChange)->Unit(benchmark::kMicrosecond);

// The situation's full read: every root with its progress.
void BM_GoalRootsWithProgress500(benchmark::State& state) {
    GoalStore& s = *roadmap().store;
    for (auto _ : state)
        for (const json& g : s.roots()) benchmark::DoNotOptimize(s.progress(g["id"].get<std::string>()));
}
BENCHMARK(BM_GoalRootsWithProgress500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
