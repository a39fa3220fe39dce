// The anywhere tools' text work, which runs on a keystroke: quick compute
// on a power tower (must give up at once), a 2000-character sum and 64
// nested parentheses (each well under 1 ms); the snippet shortcuts the key
// listener asks at every printable key, with 1000 snippets (under 20 µs);
// and text clean on 1 MB of copied text (under 50 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/quick_compute.h"
#include "core/text_clean.h"
#include "data/snippet_store.h"
#include "fakes/test_util.h"

namespace {

void BM_QuickComputeTower(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(orvane::try_compute("9**9**9**9"));
}
BENCHMARK(BM_QuickComputeTower)->Unit(benchmark::kMicrosecond);

void BM_QuickComputeLongSum(benchmark::State& state) {
    std::string sum = "12345";
    while (sum.size() < 2000) sum += "+12345";
    for (auto _ : state) benchmark::DoNotOptimize(orvane::try_compute(sum));
}
BENCHMARK(BM_QuickComputeLongSum)->Unit(benchmark::kMicrosecond);

void BM_QuickComputeNested(benchmark::State& state) {
    const std::string q = std::string(orvane::kComputeMaxNesting, '(') + "1.5*2" +
                          std::string(orvane::kComputeMaxNesting, ')') + "+1";
    for (auto _ : state) benchmark::DoNotOptimize(orvane::try_compute(q));
}
BENCHMARK(BM_QuickComputeNested)->Unit(benchmark::kMicrosecond);

void BM_SnippetShortcuts1000(benchmark::State& state) {
    orvane::test::TempDir dir;
    auto store = std::make_unique<orvane::SnippetStore>(dir.file("snippets.json"));
    for (int i = 0; i < 1000; ++i) store->add(";s" + std::to_string(i), "body " + std::to_string(i), "");
    store->flush();
    for (auto _ : state) benchmark::DoNotOptimize(store->shortcuts());
}
BENCHMARK(BM_SnippetShortcuts1000)->Unit(benchmark::kMicrosecond);

void BM_TextClean1MB(benchmark::State& state) {
    std::string text;
    while (text.size() < (1u << 20))
        text += "A line copied from a PDF that breaks in the mid-\ndle of a sentence  ,  and goes on\n"
                "- a list item\n\n\n\nA new paragraph ends here.\n";
    for (auto _ : state) benchmark::DoNotOptimize(orvane::clean_text(text));
}
BENCHMARK(BM_TextClean1MB)->Unit(benchmark::kMillisecond);

}  // namespace
