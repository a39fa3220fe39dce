// Download my data over the full-caps data folder: missions.json at its
// caps (about 5 MB), a 2,000-message chat, and every other store with a
// realistic body.  Timed: one whole archive, written and moved into place
// (target < 1 s).  Measured once: how far the peak memory of the process
// rises while one archive is built, against the largest file (target
// < 3x: the entries stream from disk).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "../mission_document.h"
#include "core/json.h"
#include "safety/data_export.h"
#include "private_home_dir.h"
#include "run_registered.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A list of `n` records like the store's, each about `bytes` long.
std::string records(int n, int bytes, const std::string& what) {
    json list = json::array();
    const std::string filler(static_cast<std::size_t>(bytes), 'x');
    for (int i = 0; i < n; ++i)
        list.push_back(json{{"id", "id-" + std::to_string(i)}, {"kind", what}, {"text", filler}, {"at", 1765000000.0 + i}});
    return list.dump(2);
}

struct Fixture {
    QTemporaryDir tmp{QDir::tempPath() + QStringLiteral("/orvane-export-bench-XXXXXX")};
    fs::path root, out;
    std::uintmax_t largest = 0;

    Fixture() {
        root = fs::path(tmp.path().toStdString()) / "data-root";
        out = fs::path(tmp.path().toStdString()) / "out";
        fs::create_directories(out);
        json config = json::object();
        config["api_key"] = "sk-ant-bench-secret";
        config["settings"] = json{{"theme", "dark"}, {"accent", "#18C8C8"}};
        write_file(root / "config.json", config.dump(2));
        write_file(root / "data/missions.json", bench::make_full_document().dump(2));
        json chat = json::array();
        for (int i = 0; i < 2000; ++i)
            chat.push_back(json{{"role", i % 2 ? "assistant" : "user"},
                                {"content", "Message " + std::to_string(i) +
                                                ": the pricing page is nearly done, the caf\xC3\xA9 review goes out "
                                                "after lunch and the team waits for the numbers."},
                                {"timestamp", 1765000000.0 + i}});
        write_file(root / "conversation.json", chat.dump(2));
        write_file(root / "stats.json", records(365, 120, "day"));
        write_file(root / "usage_stats.json", records(50, 40, "counter"));
        for (const std::string& entry : safety::store_entries()) {
            if (entry == "data/missions.json" || entry.find('/') == std::string::npos) continue;
            write_file(root / entry, records(400, 300, entry));
        }
        write_file(root / safety::kDictationEntry, records(1000, 400, "dictation"));
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) largest = std::max(largest, e.file_size());
    }

    safety::ExportRequest request() const {
        safety::ExportRequest r;
        r.data_root = root.string();
        r.out_dir = out.string();
        r.include_dictation = true;
        r.date = "2026-12-17";
        r.platform_data_folder = "/home/someone/.local/share/Vardenne";
        return r;
    }
    void clear_out() const {
        for (const auto& e : fs::directory_iterator(out)) fs::remove(e.path());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The process's resident and peak resident memory, in bytes.
std::pair<double, double> rss_and_peak() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double rss = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) * 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) * 1024;
    }
    return {rss, peak};
}

void BM_DownloadMyData(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.clear_out();
        const auto result = safety::build_export(f.request());
        benchmark::DoNotOptimize(result.entries.size());
    }
    state.counters["largest_MB"] = static_cast<double>(f.largest) / 1e6;
}
BENCHMARK(BM_DownloadMyData)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

// One archive with the peak reset first (Linux: "5" into clear_refs).
void BM_DownloadMyDataPeakGrowth(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.clear_out();
        state.PauseTiming();
#if defined(__GLIBC__)
        // The fixture's freed memory goes back first, so the export cannot
        // hide its own growth in pages the heap already holds.
        malloc_trim(0);
#endif
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        const auto [rss_before, peak_reset] = rss_and_peak();
        state.ResumeTiming();
        safety::build_export(f.request());
        state.PauseTiming();
        const auto [rss_after, peak] = rss_and_peak();
        (void)peak_reset;
        (void)rss_after;
        state.counters["rss_before_MB"] = rss_before / 1e6;
        state.counters["peak_growth_MB"] = (peak - rss_before) / 1e6;
        state.counters["growth_x_largest"] = (peak - rss_before) / static_cast<double>(f.largest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DownloadMyDataPeakGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    orvane::fixture();  // made before anything is timed or measured
    return orvane::bench::run_registered(argc, argv);
}
