// One mission store save at its caps: 60 days of records with realistic
// tasks, 200 activity lines a day, 7 days of breakdowns with 300 nudges
// each, full tombstone lists and field times.  Each save follows a change of
// today's record, settles today's list, runs both stampings over every day
// and task, serialises the whole file and writes it atomically with fsync.
//
// Beside it in bench/run's table, the Python reference: the same change of
// the tree, json.dumps(indent=2, ensure_ascii=False) of the document,
// written to a temporary file, fsynced, renamed and the folder fsynced; and
// for the load, json.load.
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

// One save of a change the person made, as the program makes it: today's
// reason changed (so the file's text differs from the last write), settled
// and both stampings run over every day and task, then the wait until the
// store's writer has streamed the text and written it atomically with fsync
// of the file and its folder.  A save that found the file
// already holding its text would time no write at all: the run stops then.
void BM_MissionStoreSaveAtCaps(benchmark::State& state) {
    bench::WorkDir dir;
    const std::string path = dir.file("missions-save.json");
    std::filesystem::copy_file(caps_file(dir), path, std::filesystem::copy_options::overwrite_existing);
    MissionStore store(path);
    store.flush();
    const auto writes = store.writer().writes(), unchanged = store.writer().unchanged();
    long long n = 0;
    for (auto _ : state) {
        store.update(today_str(), [&](DailyMission& d) { d.why = "The launch depends on it, take " + std::to_string(++n); });
        store.flush();
    }
    if (store.writer().unchanged() != unchanged)
        state.SkipWithError("a save found nothing changed and wrote nothing");
    state.counters["file_MB"] = static_cast<double>(store.document_text().size()) / 1e6;
    state.counters["writes_per_save"] =
        n ? static_cast<double>(store.writer().writes() - writes) / static_cast<double>(n) : 0.0;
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
