// One mission store save at its caps: 60 days of records with realistic
// tasks, 200 activity lines a day, 7 days of breakdowns with 300 nudges
// each, full tombstone lists and field times.  A save settles today's list,
// runs both stampings over every day and task, serialises the whole file and
// writes it atomically with fsync.
//
// Beside it in bench/run's table, the Python reference: json.dumps(indent=2,
// ensure_ascii=False) of the same document, written to a temporary file,
// fsynced, renamed and the folder fsynced; and for the load, json.load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench_util.h"

#include "core/json.h"
#include "data/mission_store.h"
#include "mission_document.h"

namespace orvane {
namespace {

// The store's file at its caps, written once into the bench folder so the
// Python reference (bench/reference.py) reads and writes the same document.
std::string caps_file(const bench::WorkDir& dir) {
    const std::string path = dir.file("missions-caps.json");
    static bool written = false;
    if (!written) {
        std::ofstream(path) << dump(bench::make_full_document(), 2, false);
        MissionStore store(path);
        store.save();  // the document as the store writes it
        written = true;
    }
    return path;
}

// One save: settle, both stampings over every day and task, the streamed
// text, and the atomic write with fsync of the file and its folder.
void BM_MissionStoreSaveAtCaps(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = dir.file("missions-save.json");
    std::filesystem::copy_file(caps_file(dir), path, std::filesystem::copy_options::overwrite_existing);
    MissionStore store(path);
    for (auto _ : state) store.save();
    state.counters["file_MB"] = static_cast<double>(store.document_text().size()) / 1e6;
}

// One load at start-up: read, parse, decode every record, prune, snapshots.
void BM_MissionStoreLoadAtCaps(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = caps_file(dir);
    std::size_t days = 0;
    for (auto _ : state) {
        MissionStore store(path);
        days = store.history(60).size();
    }
    state.counters["days"] = static_cast<double>(days);
}

// The same load through the JSON tree (the read the store falls back to,
// and the one it made before reading straight into records): a byte-order
// mark in front is the one difference, and the fast parser refuses it.
void BM_MissionStoreLoadAtCapsTree(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = dir.file("missions-caps-tree.json");
    {
        std::ifstream in(caps_file(dir), std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF" << in.rdbuf();
    }
    std::size_t days = 0;
    for (auto _ : state) {
        MissionStore store(path);
        days = store.history(60).size();
    }
    state.counters["days"] = static_cast<double>(days);
}

BENCHMARK(BM_MissionStoreSaveAtCaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MissionStoreLoadAtCaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MissionStoreLoadAtCapsTree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane
