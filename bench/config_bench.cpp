// One `set` of one key on the full default tree: the whole config.json
// rewritten (ASCII, indent 2) and forced to disk, as every setting change is.
#include <benchmark/benchmark.h>

#include <QFile>

#include "bench_util.h"
#include "core/config_manager.h"
#include "core/defaults.h"

namespace orvane {
namespace {

void BM_ConfigSet(benchmark::State& state) {
    bench::WorkDir dir;
    {
        // The same tree, for the Python reference to write.
        QFile f(QString::fromStdString(dir.file("config_defaults.json")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::fromStdString(default_config().dump()));
    }
    ConfigManager cfg(dir.file("config.json"));
    long long i = 0;
    for (auto _ : state) cfg.set({"state", "bench_counter"}, ++i);
}
BENCHMARK(BM_ConfigSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane
