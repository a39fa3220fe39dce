// The conditioning chain a recording goes through before upload (48 kHz to
// 16 kHz, silence trimmed, auto gain, edge silence) against libsoxr's very
// high quality resampling alone, on 20 s and 180 s of speech-like sound
// (a voiced tone with noise, quiet ends).  The chain should cost at most
// 1.5 times the resampling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "dictation/audio_conditioning.h"
#include "private_home_dir.h"
#include "run_registered.h"

namespace orvane::dictation {
namespace {

Samples speech_like(double seconds) {
    const int rate = 48000;
    Samples s(static_cast<std::size_t>(seconds * rate));
    std::minstd_rand g(7);
    std::uniform_real_distribution<double> noise(-200.0, 200.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool voiced = t > 1.0 && t < seconds - 1.0;
        const double v = voiced ? 3000.0 * std::sin(2 * 3.14159265358979 * 180.0 * t) *
                                      (0.6 + 0.4 * std::sin(2 * 3.14159265358979 * 3.0 * t))
                                : 0.0;
        s[i] = static_cast<std::int16_t>(v + noise(g));
    }
    return s;
}

void BM_ConditioningChain(benchmark::State& state) {
    const Samples audio = speech_like(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        Samples a = resample_to_16k(audio, 48000);
        a = trim_silence(a);
        Gained g = apply_auto_gain(std::move(a), true);
        benchmark::DoNotOptimize(pad_edges(g.audio));
    }
    state.SetLabel(soxr_available() ? "soxr" : "polyphase (no libsoxr)");
}

void BM_SoxrResampleOnly(benchmark::State& state) {
    if (!soxr_available()) {
        state.SkipWithError("libsoxr is not installed");
        return;
    }
    const Samples audio = speech_like(static_cast<double>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(resample_to_16k(audio, 48000, Resampler::Soxr));
}

void BM_PolyphaseResampleOnly(benchmark::State& state) {
    const Samples audio = speech_like(static_cast<double>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(resample_to_16k(audio, 48000, Resampler::Polyphase));
}

BENCHMARK(BM_ConditioningChain)->Arg(20)->Arg(180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxrResampleOnly)->Arg(20)->Arg(180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyphaseResampleOnly)->Arg(20)->Arg(180)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane::dictation

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    return orvane::bench::run_registered(argc, argv);
}
