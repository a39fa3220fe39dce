// Whole sync cycles against the fake backend.
//
// BM_QuietCycle: 10,000 records in each of six kinds, all already on the
// server and under the push mark: one empty pull and no push.  Target:
// under 50 ms of CPU, with no payload built and nothing serialised
// (counted).
//
// BM_FirstPush: 10,000 captures never pushed: cycles until all are up.
// Every body must stay within 524,288 bytes and 200 records, every cycle
// within 10 chunks; the time of each cycle is printed.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "fakes/fake_backend.h"
#include "private_home.h"
#include "sync/adapters.h"
#include "sync/sync_engine.h"

namespace {

using orvane::json;
namespace sync = orvane::sync;

QTemporaryDir* g_home = nullptr;
constexpr int kRecords = 10000;
// Times in the past: a record newer than this computer's clock counts as
// changed here until the clock passes it.
constexpr double kStart = 1'700'000'000.0;

struct Folder {
    QTemporaryDir dir{g_home->path() + QStringLiteral("/case-XXXXXX")};
    std::string file(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
};

// Ten thousand records of a kind written through the store's own sync door,
// as if pulled from another device.
void fill(sync::SyncStore& store, const char* kind, int n) {
    for (int i = 0; i < n; ++i) {
        json p = {{"id", std::string(kind) + "-" + std::to_string(i)}, {"updated_at", kStart + i}};
        const std::string words = std::string(kind) + " number " + std::to_string(i);
        p["content"] = words;
        p["title"] = words;
        p["front"] = words;
        p["back"] = "back";
        p["body_md"] = words;
        p["fire_at"] = kStart + 86400 + i;
        p["mode"] = "countup";
        p["lane"] = 0;
        p["status"] = std::string(kind) == "brain_dump" ? "open" : "active";
        store.upsert(p, false);
    }
}

void BM_QuietCycle(benchmark::State& state) {
    Folder f;
    orvane::BrainDumpStore captures(f.file("brain_dump.json"));
    orvane::NotesStore notes(f.file("notes.json"));
    orvane::GoalStore goals(f.file("goals.json"));
    orvane::ReminderStore reminders(f.file("reminders.json"));
    orvane::LearningStore cards(f.file("learning.json"));
    orvane::TimerStore timers(f.file("timers.json"));
    const std::vector<std::pair<std::string, std::shared_ptr<sync::SyncStore>>> stores = {
        {"brain_dump", sync::sync_store(captures)}, {"note", sync::sync_store(notes)},
        {"goal", sync::sync_store(goals)},          {"reminder", sync::sync_store(reminders)},
        {"learning_card", sync::sync_store(cards)}, {"timer", sync::sync_store(timers)}};
    for (const auto& [kind, store] : stores) fill(*store, kind.c_str(), kRecords);
    // The files written before timing starts: the writers' background
    // saves are no part of a cycle.
    captures.flush();
    notes.flush();
    goals.flush();
    reminders.flush();
    cards.flush();
    timers.flush();

    orvane::test::FakeBackend backend;
    backend.add_account("bench@example.org", "pw");
    auto transport =
        std::make_shared<sync::WorkerTransport>(backend.base_url(), backend.session_for("bench@example.org"));
    orvane::ConfigManager config(f.file("config.json"), json::object());
    // Everything here counts as settled, as after a reset.
    sync::reset_local_sync_state(config);

    std::size_t held = 0;
    long long payloads = 0, serialised = 0;
    for (auto _ : state) {
        // A fresh engine over fresh adapters, as every cycle of the program.
        const auto adapters = sync::build_adapters(stores);
        sync::SyncEngine engine(config, adapters, transport);
        const sync::CycleResult r = engine.run_cycle();
        if (!r.ok || r.pushed != 0) state.SkipWithError("the quiet cycle was not quiet");
        for (const auto& a : adapters)
            if (auto s = std::dynamic_pointer_cast<sync::StoreAdapter>(a)) payloads += s->payloads_built();
        serialised += engine.serialised();
    }
    held = captures.all(std::nullopt).size() + notes.all().size() + goals.goals().size() + reminders.all().size() +
           cards.all().size() + timers.all(orvane::SHARED_LANE).size();
    state.counters["records"] = static_cast<double>(held);
    state.counters["payloads_built"] = static_cast<double>(payloads);
    state.counters["serialised"] = static_cast<double>(serialised);
    state.counters["pushes"] = backend.count("POST /v1/sync/push");
}
BENCHMARK(BM_QuietCycle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_FirstPush(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Folder f;
        orvane::BrainDumpStore captures(f.file("brain_dump.json"));
        auto store = sync::sync_store(captures);
        fill(*store, "brain_dump", kRecords);
        captures.flush();
        orvane::test::FakeBackend backend;
        backend.add_account("bench@example.org", "pw");
        backend.set_body_limit(sync::PUSH_MAX_BYTES);
        auto transport =
            std::make_shared<sync::WorkerTransport>(backend.base_url(), backend.session_for("bench@example.org"));
        orvane::ConfigManager config(f.file("config.json"), json::object());
        state.ResumeTiming();

        int cycles = 0, total = 0;
        std::size_t most_chunks = 0, most_bytes = 0, most_records = 0;
        while (total < kRecords && cycles < 20) {
            const std::size_t before = backend.requests("POST /v1/sync/push").size();
            const auto t0 = std::chrono::steady_clock::now();
            const std::clock_t c0 = std::clock();
            sync::SyncEngine engine(config, sync::build_adapters({{"brain_dump", store}}), transport);
            const sync::CycleResult r = engine.run_cycle();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
            ++cycles;
            total += r.pushed;
            const auto pushes = backend.requests("POST /v1/sync/push");
            most_chunks = std::max(most_chunks, pushes.size() - before);
            for (std::size_t i = before; i < pushes.size(); ++i) {
                most_bytes = std::max(most_bytes, pushes[i].body.size());
                most_records = std::max(most_records, pushes[i].json_body()["records"].size());
            }
            std::printf("first push: cycle %d pulled %d, sent %d records in %zu chunks, %.1f ms (%.1f ms CPU)\n", cycles,
                        r.pulled, r.pushed, pushes.size() - before, ms, cpu_ms);
            if (!r.ok) {
                state.SkipWithError(("a cycle failed: " + r.error).c_str());
                break;
            }
        }
        state.counters["cycles"] = cycles;
        state.counters["records"] = total;
        state.counters["most_chunks_per_cycle"] = static_cast<double>(most_chunks);
        state.counters["largest_body_bytes"] = static_cast<double>(most_bytes);
        state.counters["most_records_per_body"] = static_cast<double>(most_records);
    }
}
BENCHMARK(BM_FirstPush)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
