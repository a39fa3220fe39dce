// Reading JSON out of a model reply that was cut off at the output cap: an
// 8 KB mission-like object stopped inside a nested array.  The Python
// reference runs the same algorithms on the same text (bench/reference.py).
#include <benchmark/benchmark.h>

#include <QFile>

#include "ai/answer_cleanup.h"
#include "bench_util.h"

namespace orvane {
namespace {

// Tasks with nested step lists until the text passes 8 KB, cut inside the
// last step list that starts before 8192 bytes.
std::string truncated_reply() {
    std::string s = "{\"main_goal\": \"Finish the quarterly report\", \"why\": \"The board meets on Friday\", \"tasks\": [";
    for (int i = 0; s.size() < 9000; ++i) {
        if (i) s += ", ";
        const std::string n = std::to_string(i);
        s += "{\"title\": \"Review section " + n + " of the draft\", \"minutes\": " + std::to_string(15 + i % 4 * 5) +
             ", \"steps\": [\"Read section " + n + " aloud\", \"Mark the weak claims in " + n +
             "\", \"Rewrite the summary\"], \"done\": false, \"notes\": \"Keep it short \\\"and\\\" concrete {" + n +
             "}\"}";
    }
    s += "]}";
    const auto at = s.rfind("\"steps\": [", 8192);
    return s.substr(0, at + 24);
}

const std::string& reply() {
    static const std::string text = [] {
        std::string t = truncated_reply();
        // The same text for the Python reference.
        bench::WorkDir dir;
        QFile f(QString::fromStdString(dir.file("truncated_reply.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::fromStdString(t));
        return t;
    }();
    return text;
}

void BM_SalvageTruncatedJson(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        auto j = ai::salvage_truncated_json(text);
        if (!j) state.SkipWithError("nothing salvaged");
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_SalvageTruncatedJson)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ExtractJsonTruncated(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        auto j = ai::extract_json(text);
        if (j) state.SkipWithError("a truncated reply parsed whole");
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_ExtractJsonTruncated)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace orvane
