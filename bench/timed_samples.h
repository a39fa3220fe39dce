// The timing loop the interface benchmarks share: the work is timed one call
// at a time, the manual iteration time is the mean of the calls, and the
// counters carry the median and the 95th percentile in milliseconds.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <vector>

namespace orvane::bench {

inline double elapsed_ms(std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Sorts `ms` and records "median_ms" and "p95_ms".
inline void report_median_p95(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * (ms.size() - 1)))]; };
    state.counters["median_ms"] = pct(0.5);
    state.counters["p95_ms"] = pct(0.95);
}

// The calling thread's processor time in milliseconds: on a loaded machine
// the wall time of a call mostly measures the wait for a core.
inline double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct NoStep {
    void operator()() const {}
};

// Runs `once` `samples` times per iteration, timing each call alone;
// `before` and `after` run around each call, outside the timing (preparing
// a change, deleting what the call let go of).  "cpu_median_ms" is the
// median of the calls' own processor time.
template <class F, class Before = NoStep, class After = NoStep>
void timed_samples(benchmark::State& state, int samples, F&& once, Before before = {}, After after = {}) {
    std::vector<double> ms;
    std::vector<double> cpu;
    ms.reserve(static_cast<std::size_t>(samples));
    cpu.reserve(static_cast<std::size_t>(samples));
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < samples; ++i) {
            before();
            const double c0 = thread_cpu_ms();
            const auto t0 = std::chrono::steady_clock::now();
            once();
            const auto t1 = std::chrono::steady_clock::now();
            cpu.push_back(thread_cpu_ms() - c0);
            ms.push_back(elapsed_ms(t0, t1));
            total += ms.back();
            after();
        }
        state.SetIterationTime(total / 1000.0 / samples);
    }
    report_median_p95(state, ms);
    if (!cpu.empty()) {
        std::sort(cpu.begin(), cpu.end());
        state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    }
}

}  // namespace orvane::bench
