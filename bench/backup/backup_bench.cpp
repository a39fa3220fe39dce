// One encrypted backup of a large data folder, off the GUI thread: 150 MB
// of learning media (incompressible, as audio and pictures are) and every
// restorable store at the size a store may reach, one of them encrypted at
// rest.  Reports the wall time and how far the process's resident memory
// rose above where it stood before the run (sampled every 2 ms): the media
// must stream into the archive, never sit in memory whole.
// Targets: under 10 s; memory growth under 64 MB.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/config_manager.h"
#include "core/store_files.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"
#include "private_home_dir.h"
#include "run_registered.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

long rss_kb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return 0;
}

void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A store's text near `bytes` long.
std::string store_text(std::size_t bytes, int seed) {
    std::string s = "[";
    for (int i = 0; s.size() < bytes; ++i)
        s += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(seed * 100000 + i) +
             R"(,"text":"a line of what the person wrote that day, with some detail","done":false})";
    return s + "]";
}

void BM_EncryptedBackupOfLargeDataFolder(benchmark::State& state) {
    os::fake::ScopedFakePlatform platform;
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/orvane-backup-bench-XXXXXX"));
    const fs::path root = tmp.path().toStdString();
    const fs::path data = root / "data";
    ConfigManager config((root / "config.json").string());
    configure(&config);

    std::mt19937_64 rng(7);
    std::string chunk(5 << 20, '\0');
    for (int f = 0; f < 30; ++f) {  // 30 x 5 MB = 150 MB
        for (std::size_t i = 0; i < chunk.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(chunk.data() + i, &v, 8);
        }
        write_file(data / "learning_media" / ("clip" + std::to_string(f) + ".mp3"), chunk);
    }
    int seed = 0;
    for (std::string_view store : safety::DATA_STORES) write_file(data / store, store_text(2 << 20, ++seed));
    for (std::string_view store : safety::ROOT_STORES) write_file(root / store, store_text(2 << 20, ++seed));
    config.set({"settings", "encrypt_local_data"}, true);
    write_text_atomic((data / "profile.json").string(), store_text(2 << 20, 99));
    config.set({"settings", "encrypt_local_data"}, false);
    const std::vector<std::string> extras{(root / "conversation.json").string(), (root / "stats.json").string()};

    double peak_growth_mb = 0;
    for (auto _ : state) {
        const long before = rss_kb();
        std::atomic<bool> done{false};
        std::atomic<long> peak{before};
        std::thread sampler([&] {
            while (!done.load()) {
                const long now_kb = rss_kb();
                if (now_kb > peak.load()) peak.store(now_kb);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::string made;
        std::thread worker([&] {
            made = safety::create_encrypted_backup(data.string(), (root / "out").string(), "bench password", extras);
        });
        worker.join();
        done.store(true);
        sampler.join();
        peak_growth_mb = std::max(peak_growth_mb, (peak.load() - before) / 1024.0);
        state.PauseTiming();
        fs::remove(made);
        state.ResumeTiming();
    }
    state.counters["memory_growth_MB"] = peak_growth_mb;
    configure(nullptr);
}
BENCHMARK(BM_EncryptedBackupOfLargeDataFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    return orvane::bench::run_registered(argc, argv);
}
