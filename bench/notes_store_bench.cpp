// The notes store on the Notes tab's hot paths, with 2000 notes of about
// 2 KB held:
// - search() per keystroke of the search field (target: under 5 ms), for a
//   word few notes hold (/0) and one every note holds (/1, every note
//   copied out);
// - update() of the open note on the GUI thread (target: under 1 ms; the
//   file is written on the store's writer thread; /1 also waits for the
//   file, for comparison).
#include <benchmark/benchmark.h>

#include <QFile>
#include <memory>
#include <string>

#include "bench_util.h"
#include "data/notes_store.h"

namespace orvane {
namespace {

std::string notes_bench_body(int i) {
    const std::string line = "Meeting notes about the garden, the invoice and the trip; follow up with the team. ";
    std::string body = "# Note " + std::to_string(i) + "\n";
    while (body.size() < 2000) body += line;
    if (i % 250 == 0) body += " zanzibar";
    return body;
}

std::unique_ptr<NotesStore> notes_bench_store(const bench::WorkDir& dir) {
    const std::string path = dir.file("notes_bench.json");
    QFile::remove(QString::fromStdString(path));
    auto store = std::make_unique<NotesStore>(path);
    for (int i = 0; i < 2000; ++i) {
        const Note n = store->add("Note " + std::to_string(i), notes_bench_body(i));
        if (i % 3 == 0) store->update(n.id, json{{"tags", {"work", "garden"}}});
    }
    store->flush();
    return store;
}

void BM_NotesSearch(benchmark::State& state) {
    bench::WorkDir dir;
    const auto store = notes_bench_store(dir);
    const std::string query = state.range(0) == 0 ? "Zanzibar" : "the invoice";
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto found = store->search(query);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_NotesSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NotesUpdate(benchmark::State& state) {
    const bool wait_for_file = state.range(0) != 0;
    bench::WorkDir dir;
    const auto store = notes_bench_store(dir);
    const std::string id = store->all().back().id;
    const std::string body = notes_bench_body(7);
    long long i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->update(id, json{{"body_md", body + std::to_string(++i)}}));
        if (wait_for_file) store->flush();
    }
    store->flush();
}
BENCHMARK(BM_NotesUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
