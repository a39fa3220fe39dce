// The capture and dictation stores on their hot paths:
// - the dictionary's apply() over a 900-character transcript with 10 and
//   200 rows (target: tens of microseconds; the matcher is built once per
//   change, so the timed calls only match);
// - BrainDumpStore::add with 2000 captures held, what the caller pays while
//   the writer saves the file on its own thread (/1 also waits for the
//   file, for comparison);
// - DictationHistory::add with 500 entries held.
#include <benchmark/benchmark.h>

#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/clock.h"
#include "data/brain_dump_store.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"

namespace orvane {
namespace {

// About 900 characters of dictation with four hits among 200 rows.
std::string transcript() {
    const std::string sentence =
        "okay so for the review tomorrow please send the draft to my work email and copy the client, then book the "
        "room near project alpha 17 for three people, and remind me that the invoice number goes under the heading ";
    std::string t;
    while (t.size() < 880) t += sentence;
    t.resize(880);
    return t + " thanks, my email.";
}

std::unique_ptr<DictationDictionary> make_dictionary(const bench::WorkDir& dir, int rows) {
    const std::string path = dir.file("dictionary_bench.json");
    QFile::remove(QString::fromStdString(path));
    auto d = std::make_unique<DictationDictionary>(path);
    d->add("my email", "anna@example.com");
    d->add("my work email", "anna.w@example.com");
    for (int i = 2; i < rows; ++i)
        d->add("project alpha " + std::to_string(i), "Project Alpha phase " + std::to_string(i) + " (room 4.1" +
                                                          std::to_string(i % 10) + ")");
    d->flush();
    return d;
}

void BM_DictionaryApply(benchmark::State& state) {
    bench::WorkDir dir;
    const auto d = make_dictionary(dir, static_cast<int>(state.range(0)));
    const std::string text = transcript();
    int hits = d->apply(text).hits;  // builds the matcher
    for (auto _ : state) benchmark::DoNotOptimize(d->apply(text));
    state.counters["chars"] = static_cast<double>(text.size());
    state.counters["hits"] = hits;
}
BENCHMARK(BM_DictionaryApply)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

// The first apply after a change: the matcher is compiled again.
void BM_DictionaryApplyAfterChange(benchmark::State& state) {
    bench::WorkDir dir;
    const auto d = make_dictionary(dir, static_cast<int>(state.range(0)));
    const std::string text = transcript();
    const DictEntry row = d->add("orchid house", "Zanzibar 12");
    bool on = true;
    for (auto _ : state) {
        state.PauseTiming();
        d->update(row.id, json{{"enabled", on = !on}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(d->apply(text));
    }
}
BENCHMARK(BM_DictionaryApplyAfterChange)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_BrainDumpAddAtCap(benchmark::State& state) {
    const bool wait_for_file = state.range(0) != 0;
    bench::WorkDir dir;
    const std::string path = dir.file("brain_dump_bench.json");
    QFile::remove(QString::fromStdString(path));
    BrainDumpStore store(path);
    std::vector<json> seed;
    for (int i = 0; i < 2000; ++i)
        seed.push_back({{"content", "thought number " + std::to_string(i) + " about the garden, the invoice and the trip"},
                        {"category", BRAIN_DUMP_CATEGORIES[i % 5]},
                        {"status", i % 3 == 0 ? "done" : "open"},
                        {"created_at", 1.7e9 + i},
                        {"updated_at", 1.7e9 + i},
                        {"extra", {{"when", "tomorrow 9am"}, {"estimated_minutes", 30}}}});
    store.restore(seed);
    store.flush();
    const auto writes_before = store.writer().writes();
    long long adds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.add("call the dentist about the appointment on friday", "task"));
        if (wait_for_file) store.flush();
        ++adds;
    }
    store.flush();
    state.counters["writes_per_add"] =
        adds ? static_cast<double>(store.writer().writes() - writes_before) / static_cast<double>(adds) : 0.0;
}
BENCHMARK(BM_BrainDumpAddAtCap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DictationHistoryAdd(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = dir.file("history_bench.json");
    QFile::remove(QString::fromStdString(path));
    DictationHistory history(path);
    const double start = orvane::now();
    for (int i = 0; i < 500; ++i)
        history.add("a transcript of about a sentence or two, number " + std::to_string(i), start - 600 + i);
    history.flush();
    long long i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(history.add("dictated words number " + std::to_string(++i)));
    history.flush();
    state.counters["entries"] = static_cast<double>(history.count());
}
BENCHMARK(BM_DictationHistoryAdd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
