// Whole-file rewrite of a large store (about 2 MB of JSON, the size of the
// mission store at its caps): serialisation, atomic write with fsync, and
// for the encrypted form deflate + AES in memory.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "core/config_manager.h"
#include "core/store_files.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

// Stands in when bench/run did not hand a document over; the same shape as
// bench/reference.py's make_store_document.
json make_store_document() {
    json doc = {{"version", 1}, {"days", json::object()}};
    for (int d = 0; d < 60; ++d) {
        json events = json::array();
        for (int e = 0; e < 200; ++e) {
            events.push_back({{"ts", 1700000000.0 + d * 86400 + e * 37.5},
                              {"kind", e % 3 == 0 ? "nudge" : "app"},
                              {"app", "editor-" + std::to_string(e % 17) + ".exe"},
                              {"state", e % 2 ? "on_task" : "probably_distracted"},
                              {"note", "Caf\xc3\xa9 review \xe2\x80\x94 draft " + std::to_string(e)}});
        }
        doc["days"]["2024-" + std::to_string(100 + d)] = {
            {"goal", "Finish the quarterly report"}, {"tasks", json::array({"write", "review", "send"})},
            {"events", std::move(events)}};
    }
    return doc;
}

const json& document() {
    static const json doc = bench::load_document(make_store_document);
    return doc;
}

void BM_WriteTextAtomic(benchmark::State& state, bool encrypted) {
    // One fake credential store for the whole run, so the key is made once.
    static os::fake::FakePlatform fake;
    os::set_platform(&fake.platform);
    bench::WorkDir dir;
    ConfigManager config(dir.file("bench-config.json"));
    config.set({"settings", "encrypt_local_data"}, encrypted);
    configure(&config);
    const std::string path = dir.file("missions-bench.json");
    const json& doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = dump(doc, 2, false);
        write_text_atomic(path, text);
        bytes = text.size();
    }
    configure(nullptr);
    os::set_platform(nullptr);
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK_CAPTURE(BM_WriteTextAtomic, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTextAtomic, encrypted, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane
