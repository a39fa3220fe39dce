// Putting a staged backup back at start: 24 restorable stores at the size a
// store may reach (one of them encrypted at rest), every one already on
// disk, so the safety copy of all 24 is made before they are replaced.
// This runs before the first store loads, so it adds to the start time.
// Target: under 500 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "core/config_manager.h"
#include "core/json.h"
#include "core/store_files.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"
#include "safety/restore_staging.h"
#include "private_home_dir.h"
#include "run_registered.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace rs = orvane::safety::restore_staging;

void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string store_text(std::size_t bytes, int seed) {
    std::string s = "[";
    for (int i = 0; s.size() < bytes; ++i)
        s += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(seed * 100000 + i) +
             R"(,"text":"a line of what the person wrote that day, with some detail","done":false})";
    return s + "]";
}

void BM_ApplyStagedRestoreOf24FullStores(benchmark::State& state) {
    os::fake::ScopedFakePlatform platform;
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/orvane-restore-bench-XXXXXX"));
    const fs::path root = tmp.path().toStdString();
    const fs::path data = root / "data";
    ConfigManager config((root / "config.json").string());
    configure(&config);
    std::vector<std::string> names;
    for (std::string_view n : safety::DATA_STORES) names.emplace_back(n);
    for (std::string_view n : safety::ROOT_STORES) names.emplace_back(n);
    std::vector<std::pair<std::string, std::string>> staged;
    int seed = 0;
    for (const std::string& name : names) staged.emplace_back(name, store_text(2 << 20, ++seed));

    for (auto _ : state) {
        state.PauseTiming();
        // What is on disk now, then the staging of the backup.
        for (const std::string& name : names) write_file(safety::store_path(name, data.string()), store_text(2 << 20, 7));
        fs::remove_all(root / "backups");
        for (const auto& [name, text] : staged) {
            const fs::path p = root / rs::PENDING_DIR / rs::FILES_DIR / name;
            if (name == "profile.json") {
                config.set({"settings", "encrypt_local_data"}, true);
                write_text_atomic(p.string(), text);
                config.set({"settings", "encrypt_local_data"}, false);
            } else {
                write_file(p, text);
            }
        }
        write_file(root / rs::PENDING_DIR / rs::MANIFEST,
                   json{{"version", 1}, {"state", "staged"}, {"files", names}, {"pid", 0}}.dump(2));
        state.ResumeTiming();
        const auto result = rs::apply_pending(root.string(), data.string(), 0.0);
        if (!result || result->status != rs::APPLIED) state.SkipWithError("the restore did not apply");
    }
    configure(nullptr);
}
BENCHMARK(BM_ApplyStagedRestoreOf24FullStores)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    return orvane::bench::run_registered(argc, argv);
}
