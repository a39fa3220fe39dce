// The task log's look after a mission store save, and one synced day and
// one synced task applied to the store, at full caps: 60 days of 20 tasks.
// The store and the log write their files on their own threads, so what is
// timed is what the calling thread pays.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench_util.h"

#include "data/mission_store.h"
#include "data/task_log.h"
#include "mission_document.h"

namespace orvane {
namespace {

constexpr int kTasksPerDay = 20;

// The caps document with 20 tasks on each of its 60 days.
json twenty_task_document() {
    json doc = bench::make_full_document();
    for (auto& [date, day] : doc["missions"].items()) {
        json& tasks = day["tasks"];
        const json first = tasks.at(0);
        for (int i = static_cast<int>(tasks.size()); i < kTasksPerDay; ++i) {
            json t = first;
            t["id"] = new_uuid4();
            t["title"] = "Extra task " + std::to_string(i) + " of " + date;
            tasks.push_back(std::move(t));
        }
    }
    return doc;
}

DayMap twenty_task_days() {
    DayMap days;
    const json doc = twenty_task_document();
    for (const auto& [date, day] : doc["missions"].items())
        days.put(date, DailyMission::from_json(day));
    return days;
}

void BM_TaskLogObserveNoChange(benchmark::State& state) {
    bench::WorkDir dir;
    TaskLog log(dir.file("task_log.json"));
    const DayMap days = twenty_task_days();
    log.catch_up(days);
    for (auto _ : state) log.observe(days, KEEP_DAYS);
    state.counters["tasks"] = static_cast<double>(log.size());
}

void BM_TaskLogObserveOneChangedTask(benchmark::State& state) {
    bench::WorkDir dir;
    TaskLog log(dir.file("task_log.json"));
    DayMap days = twenty_task_days();
    log.catch_up(days);
    Task& changing = days.begin()->second.tasks.front();
    int n = 0;
    for (auto _ : state) {
        changing.title = "Renamed " + std::to_string(++n);
        if (!log.look(days)) state.SkipWithError("no change seen");
    }
    log.flush();
}

std::string caps_store(const bench::WorkDir& dir) {
    const std::string path = dir.file("missions-sync.json");
    std::ofstream(path) << dump(twenty_task_document(), 2, false);
    return path;
}

void BM_SyncUpsertDay(benchmark::State& state) {
    bench::WorkDir dir;
    MissionStore store(caps_store(dir));
    TaskLog log(dir.file("task_log.json"));
    store.attach_task_log(&log);
    const std::string date = today_str();
    double stamp = 2'000'000'000.0;
    int n = 0;
    for (auto _ : state) {
        stamp += 1.0;
        store.sync_upsert(json{{"date", date}, {"main_goal", "Synced goal " + std::to_string(++n)}, {"updated_at", stamp}});
    }
    store.flush();
    store.attach_task_log(nullptr);
}

void BM_SyncUpsertTask(benchmark::State& state) {
    bench::WorkDir dir;
    MissionStore store(caps_store(dir));
    TaskLog log(dir.file("task_log.json"));
    store.attach_task_log(&log);
    const std::string date = today_str();
    double stamp = 2'000'000'000.0;
    int n = 0;
    for (auto _ : state) {
        stamp += 1.0;
        store.sync_upsert_task(json{{"id", "synced-task"},
                                    {"mission_date", date},
                                    {"title", "Synced task " + std::to_string(++n)},
                                    {"updated_at", stamp}});
    }
    store.flush();
    store.attach_task_log(nullptr);
}

}  // namespace
}  // namespace orvane

BENCHMARK(orvane::BM_TaskLogObserveNoChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(orvane::BM_TaskLogObserveOneChangedTask)->Unit(benchmark::kMicrosecond);
BENCHMARK(orvane::BM_SyncUpsertDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(orvane::BM_SyncUpsertTask)->Unit(benchmark::kMicrosecond);
