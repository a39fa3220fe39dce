// The adapters' work in a quiet sync cycle over 10,000 reminders: listing
// with nothing newer than the push mark must build no payload (counted),
// and the index of local times is built once per cycle.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/json.h"
#include "data/goal_store.h"
#include "data/reminders.h"
#include "private_home.h"
#include "sync/adapters.h"

namespace {

QTemporaryDir* g_home = nullptr;
constexpr int kRecords = 10000;
constexpr double kStart = 1'800'000'000.0;

struct Held {
    QTemporaryDir dir{g_home->path() + QStringLiteral("/case-XXXXXX")};
    std::unique_ptr<orvane::ReminderStore> store;
    std::shared_ptr<orvane::sync::StoreAdapter> adapter;

    Held() {
        using orvane::json;
        // Written as a file and loaded, as after a start-up: adding them one
        // by one would rewrite the file ten thousand times.
        json reminders = json::array();
        for (int i = 0; i < kRecords; ++i) {
            orvane::Reminder r;
            r.id = "reminder-" + std::to_string(i);
            r.content = "Reminder number " + std::to_string(i);
            r.fire_at = kStart + 86400 + i;
            r.created_at = kStart + i;
            r.updated_at = kStart + i;
            reminders.push_back(r.to_dict());
        }
        const std::string path = QDir(dir.path()).filePath("reminders.json").toStdString();
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(json{{"reminders", reminders}, {"tombstones", json::array()}}.dump()));
        f.close();
        store = std::make_unique<orvane::ReminderStore>(path);
        adapter = orvane::sync::StoreAdapter::create("reminder", orvane::sync::sync_store(*store));
    }
};

void BM_SyncListNothingNewer(benchmark::State& state) {
    Held h;
    std::size_t listed = 0;
    for (auto _ : state) listed += h.adapter->list_envelopes(kStart + kRecords).size();
    state.counters["records"] = static_cast<double>(h.store->all().size());
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["payloads_built"] = static_cast<double>(h.adapter->payloads_built());
}
BENCHMARK(BM_SyncListNothingNewer)->Unit(benchmark::kMillisecond);

// The store's own copy of its records, which every listing starts from.
void BM_ReminderStoreAll(benchmark::State& state) {
    Held h;
    for (auto _ : state) benchmark::DoNotOptimize(h.store->all());
}
BENCHMARK(BM_ReminderStoreAll)->Unit(benchmark::kMillisecond);

void BM_SyncIndexBuild(benchmark::State& state) {
    Held h;
    for (auto _ : state) {
        h.adapter->invalidate();
        benchmark::DoNotOptimize(h.adapter->local_updated_at("reminder-5000"));
    }
    state.counters["records"] = static_cast<double>(h.store->all().size());
}
BENCHMARK(BM_SyncIndexBuild)->Unit(benchmark::kMillisecond);

// The same listing over 10,000 goals, a store whose copy of its records is
// cheaper (no sort, no loose fields per record).
void BM_SyncListGoalsNothingNewer(benchmark::State& state) {
    using orvane::json;
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    json goals = json::array();
    for (int i = 0; i < kRecords; ++i) {
        orvane::Goal g;
        g.id = "goal-" + std::to_string(i);
        g.title = "Goal number " + std::to_string(i);
        g.order = i;
        g.created_at = kStart + i;
        g.updated_at = kStart + i;
        goals.push_back(g.to_json());
    }
    const std::string path = QDir(dir.path()).filePath("goals.json").toStdString();
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(json{{"goals", goals}, {"tombstones", json::array()}}.dump()));
    f.close();
    orvane::GoalStore store(path);
    auto adapter = orvane::sync::StoreAdapter::create("goal", orvane::sync::sync_store(store));
    std::size_t listed = 0;
    for (auto _ : state) listed += adapter->list_envelopes(kStart + kRecords).size();
    state.counters["records"] = static_cast<double>(store.goals().size());
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["payloads_built"] = static_cast<double>(adapter->payloads_built());
}
BENCHMARK(BM_SyncListGoalsNothingNewer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
