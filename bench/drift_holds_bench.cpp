// One busy scan of the drift holds (target under 2 ms): over a fake table
// of 500 processes with two watched downloaders, and over this machine's
// own process list (read only: names and the downloaders' counters).
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/steps/drift_holds.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/os.h"

namespace orvane {
namespace {

void scan(benchmark::State& state, os::Processes& processes) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    drift_holds::HoldSources s;
    s.config = &config;
    s.processes = &processes;
    drift_holds::DriftHolds holds(std::move(s));
    for (auto _ : state) {
        holds.scan_busy_state(true);
        benchmark::ClobberMemory();
    }
    state.counters["processes"] = static_cast<double>(processes.list().size());
}

void BM_BusyScanFake500(benchmark::State& state) {
    os::fake::FakeProcesses table;
    for (int i = 0; i < 500; ++i) {
        const std::string name = i == 100 ? "steam" : i == 300 ? "steamwebhelper" : "worker-" + std::to_string(i);
        table.add(1000 + i, name);
        table.set_io(1000 + i, static_cast<std::uint64_t>(i) * 4096);
    }
    scan(state, table);
}
BENCHMARK(BM_BusyScanFake500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BusyScanThisMachine(benchmark::State& state) { scan(state, *os::native_platform().processes); }
BENCHMARK(BM_BusyScanThisMachine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane
