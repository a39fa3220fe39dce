// One mission store save at its caps: 60 days of records with realistic
// tasks, 200 activity lines a day, 7 days of breakdowns with 300 nudges
// each, full tombstone lists and field times.  A save settles today's list,
// runs both stampings over every day and task, serialises the whole file and
// writes it atomically with fsync.
//
// Beside it, the Python reference: json.dumps(indent=2, ensure_ascii=False)
// of the same document, written to a temporary file, fsynced and renamed.
// The counters give both medians and the speed-up (python / ours).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>

#include "core/json.h"
#include "data/mission_store.h"
#include "mission_document.h"

namespace orvane {
namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// Median milliseconds of the Python reference on the same file, or -1.
double python_reference_ms(const std::string& doc_path, const std::string& workdir) {
    static const char* script = R"PY(
import json, os, statistics, sys, time
doc = json.load(open(sys.argv[1], encoding="utf-8"))
path = os.path.join(sys.argv[2], "missions-reference.json")
def once():
    text = json.dumps(doc, indent=2, ensure_ascii=False)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)
once()
times = []
for _ in range(15):
    t = time.perf_counter()
    once()
    times.append((time.perf_counter() - t) * 1000.0)
print(statistics.median(times))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                        QString::fromStdString(doc_path), QString::fromStdString(workdir)});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return -1.0;
    bool ok = false;
    const double v = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? v : -1.0;
}

void BM_MissionStoreSaveAtCaps(benchmark::State& state) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
    const std::string work = dir.path().toStdString();
    const std::string path = work + "/missions.json";
    {
        std::ofstream(path) << dump(bench::make_full_document(), 2, false);
    }
    MissionStore store(path);
    store.save();  // the document as the store writes it
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.save();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double ours = median(ms);
    const double py = python_reference_ms(path, work);
    state.counters["median_ms"] = ours;
    state.counters["file_MB"] = static_cast<double>(store.document_text().size()) / 1e6;
    if (py > 0) {
        state.counters["python_ms"] = py;
        state.counters["speedup"] = py / ours;
    }
}

BENCHMARK(BM_MissionStoreSaveAtCaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace
}  // namespace orvane
