// The flashcard store at its cap of 5000 cards: the ambient pick
// (next_due, with and without a deck list), the due list and the counts,
// which must stay well under a frame and allocate nothing per card; and a
// deck import of 5000 cards through add_many, which must cost one write of
// the file and one items_changed.
//
// "allocs" is the number of heap allocations per call, counted by the
// replaced operator new below (the program's only one).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/clock.h"
#include "data/learning_store.h"

namespace {
std::atomic<long long> g_allocs{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orvane {
namespace {

std::vector<json> make_cards(int n) {
    std::vector<json> cards;
    cards.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        cards.push_back({{"front", "What is the word for 'window' in lesson " + std::to_string(i) + "?"},
                         {"back", "la ventana; used in the sentence about the open window and the garden"},
                         {"audio_front", "clip_" + std::to_string(i) + ".mp3"}});
    return cards;
}

// A full store: five decks, a third of the cards reviewed, every tenth
// suspended; the reviewed ones due over the past and next days.
struct FullStore {
    bench::WorkDir dir;
    std::unique_ptr<LearningStore> store;
    FullStore() {
        QFile::remove(QString::fromStdString(dir.file("learning_bench.json")));
        store = std::make_unique<LearningStore>(dir.file("learning_bench.json"));
        const char* decks[] = {"Spanish", "French", "Anatomy", "manual", "History"};
        const auto cards = make_cards(1000);
        for (const char* d : decks) store->add_many(cards, d);
        int i = 0;
        const double now = orvane::now();
        for (const LearningItem& c : store->all()) {
            json j = c.to_json();
            if (i % 3 == 0) {
                j["review_count"] = 3;
                j["due_ts"] = now + ((i % 7) - 3) * 86400.0;
            }
            if (i % 10 == 0) j["suspended"] = true;
            store->sync_upsert(j);
            ++i;
        }
        // No write under way while the readers are timed.
        store->flush();
    }
};

FullStore& full() {
    static FullStore s;
    return s;
}

template <class F>
void measure(benchmark::State& state, F&& f) {
    long long calls = 0;
    const long long before = g_allocs.load();
    for (auto _ : state) {
        f();
        ++calls;
    }
    state.counters["allocs"] = calls ? static_cast<double>(g_allocs.load() - before) / static_cast<double>(calls) : 0.0;
}

void BM_LearningNextDueAllDecks(benchmark::State& state) {
    LearningStore& s = *full().store;
    const double now = orvane::now();
    measure(state, [&] { benchmark::DoNotOptimize(s.next_due(now, 20, 0)); });
}
BENCHMARK(BM_LearningNextDueAllDecks)->Unit(benchmark::kMicrosecond);

void BM_LearningNextDueTwoDecks(benchmark::State& state) {
    LearningStore& s = *full().store;
    const double now = orvane::now();
    const std::vector<std::string> decks = {"History", " manual "};
    measure(state, [&] { benchmark::DoNotOptimize(s.next_due(now, decks, 20, 0)); });
}
BENCHMARK(BM_LearningNextDueTwoDecks)->Unit(benchmark::kMicrosecond);

void BM_LearningCounts(benchmark::State& state) {
    LearningStore& s = *full().store;
    const double now = orvane::now();
    measure(state, [&] { benchmark::DoNotOptimize(s.counts(now)); });
}
BENCHMARK(BM_LearningCounts)->Unit(benchmark::kMicrosecond);

// Copies every due card (the review dialog's queue): the new cards and the
// reviews due by now, about 3900 of the 5000.
void BM_LearningDue(benchmark::State& state) {
    LearningStore& s = *full().store;
    const double now = orvane::now();
    measure(state, [&] { benchmark::DoNotOptimize(s.due(now)); });
    state.counters["cards"] = static_cast<double>(s.due(now).size());
}
BENCHMARK(BM_LearningDue)->Unit(benchmark::kMicrosecond);

// A deck import of 5000 cards into an empty store.  /0 times what the
// caller pays (add_many returns once memory is changed and the writer is
// told); /1 also waits for the file to be written.  Either way the counters
// must read one write, one sync notice and one items_changed per import.
void BM_LearningAddMany5000(benchmark::State& state) {
    const bool with_write = state.range(0) != 0;
    bench::WorkDir dir;
    const auto cards = make_cards(5000);
    const std::string path = dir.file("learning_import_bench.json");
    long long saves = 0, changed = 0, writes = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromStdString(path));
        auto store = std::make_unique<LearningStore>(path);
        auto owner = std::make_shared<int>(0);
        store->add_sync_listener(std::weak_ptr<const void>(owner), [&] { ++saves; });
        QObject::connect(store.get(), &LearningStore::items_changed, [&] { ++changed; });
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->add_many(cards, "Imported deck"));
        if (with_write) store->flush();
        state.PauseTiming();
        store->flush();
        writes += static_cast<long long>(store->writer().writes());
        store.reset();
        ++rounds;
        state.ResumeTiming();
    }
    const auto per_import = [&](long long n) { return rounds ? static_cast<double>(n) / static_cast<double>(rounds) : 0.0; };
    state.counters["writes_per_import"] = per_import(writes);
    state.counters["saves_per_import"] = per_import(saves);
    state.counters["items_changed_per_import"] = per_import(changed);
}
BENCHMARK(BM_LearningAddMany5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
