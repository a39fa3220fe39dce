// What a store save costs the threads around it, with the mission store at
// its caps (mission_document.h, a 5.3 MB missions.json):
//
// - BM_ReaderWaitWhileLogging: one thread logs activity lines back to back
//   while another reads today's day (today_mission(), what the main window
//   does on the GUI thread) every 2 ms; the reader's p50 / p99 / max wait
//   in ms.
//   The /person variant changes the day itself back to back instead (every
//   change is written within a second), so the writes really run while the
//   reader reads.
// - BM_LogEventAsCallerSees: one log_event, timed on the calling thread.
// - BM_MonitorHourBytes: an hour of monitoring at the default 10 s interval
//   with the fake OS layer and a moved clock (360 ticks, each one counting
//   minutes and logging a line through the drift step); the bytes the
//   process wrote (/proc/self/io wchar) and the missions.json writes.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "bench_util.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "mission_document.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A store opened on the full document, in its own file.
std::unique_ptr<MissionStore> full_store(const std::string& path) {
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << dump(bench::make_full_document(), 2, false);
    }
    return std::make_unique<MissionStore>(path);
}

ActivityEvent sample_event(int i) {
    ActivityEvent e;
    e.timestamp = 1'765'000'000.0 + i;
    e.app_name = i % 3 ? "code.exe" : "chrome.exe";
    e.window_title = "Pricing page - draft " + std::to_string(i) + " - Editor";
    e.classification = i % 4 ? "on_task" : "probably_distracted";
    e.confidence = 0.8;
    e.notes = "Editing the pricing table";
    return e;
}

// Seconds each reader run lasts (ORVANE_BENCH_SECONDS, default 5).
double run_seconds() {
    if (const char* s = std::getenv("ORVANE_BENCH_SECONDS"); s && *s) return std::max(1.0, std::atof(s));
    return 5.0;
}

void BM_ReaderWaitWhileLogging(benchmark::State& state) {
    const bool person = state.range(0) != 0;
    bench::WorkDir dir;
    auto store = full_store(dir.file(person ? "reader-person-missions.json" : "reader-missions.json"));
    std::vector<double> waits;
    long long changes = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            int i = 0;
            while (!done.load()) {
                if (person) store->update(today_str(), [&](DailyMission& d) { d.why = "reason " + std::to_string(i); });
                else store->log_event(sample_event(i));
                ++i;
            }
            changes += i;
        });
        // One read every 2 ms, as a window refreshing itself would, so the
        // reads fall at moments spread evenly over the run.
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(run_seconds());
        for (auto next = start; next < end; next += std::chrono::milliseconds(2)) {
            std::this_thread::sleep_until(next);
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(store->today_mission());
            waits.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
        }
        done = true;
        writer.join();
    }
    state.counters["p50_ms"] = percentile(waits, 0.50);
    state.counters["p99_ms"] = percentile(waits, 0.99);
    state.counters["max_ms"] = percentile(waits, 1.0);
    state.counters["reads"] = static_cast<double>(waits.size());
    state.counters["changes"] = static_cast<double>(changes);
}

BENCHMARK(BM_ReaderWaitWhileLogging)->Arg(0)->Arg(1)->ArgName("person")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

void BM_LogEventAsCallerSees(benchmark::State& state) {
    bench::WorkDir dir;
    auto store = full_store(dir.file("log-event-missions.json"));
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const ActivityEvent e = sample_event(i++);
        const auto t0 = std::chrono::steady_clock::now();
        store->log_event(e);
        ms.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}

BENCHMARK(BM_LogEventAsCallerSees)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// Bytes this process has handed to write() so far.
double written_bytes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

void BM_MonitorHourBytes(benchmark::State& state) {
    static os::fake::FakePlatform fake;
    os::set_platform(&fake.platform);
    ManualClock clock(static_cast<double>(QDateTime::currentSecsSinceEpoch()));
    ScopedClock scoped(clock);
    bench::WorkDir dir;
    fake.hosts.path_of_system = dir.file("hour-hosts");
    {
        std::ofstream(fake.hosts.path_of_system) << "127.0.0.1 localhost\n";
    }
    fake.processes.add(501, "Code.exe");
    os::fake::FakeWindow code;
    code.id = 11;
    code.pid = 501;
    code.title = "pricing.md - Visual Studio Code";
    fake.presence.set_foreground(code);

    ConfigManager config(dir.file("hour-config.json"));
    const std::string missions_path = dir.file("hour-missions.json");
    auto missions = full_store(missions_path);
    const double file_bytes = static_cast<double>(missions->document_text().size());
    MonitorThread::Options o;
    o.mission_store = missions.get();
    o.stats_path = dir.file("hour-stats.json");
    auto monitor = std::make_unique<MonitorThread>(config, std::move(o));
    monitor_steps::install_program_steps(*monitor);

    missions->flush();
    double bytes = 0, writes = 0;
    for (auto _ : state) {
        const double before = written_bytes();
        const auto writes_before = missions->writer().writes();
        double sleep_started = monotonic_now();
        for (int n = 0; n < 360; ++n) {
            clock.advance(monitor->interval());
            monitor->run_iteration(sleep_started);
            sleep_started = monotonic_now();
            // The writer works in real time; let it do what the moved
            // clock made due before the next tick.
            missions->writer().wait_idle();
        }
        bytes = written_bytes() - before;
        writes = static_cast<double>(missions->writer().writes() - writes_before);
    }
    state.counters["MB_per_hour"] = bytes / 1e6;
    state.counters["missions_writes"] = writes;
    state.counters["file_MB"] = file_bytes / 1e6;
    monitor.reset();
    missions.reset();
    os::set_platform(nullptr);
}

BENCHMARK(BM_MonitorHourBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orvane
