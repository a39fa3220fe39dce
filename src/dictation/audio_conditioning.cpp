#include "dictation/audio_conditioning.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>

#include "core/config_manager.h"
#include "core/settings.h"
#include "oslayer/dynamic_library.h"

namespace orvane::dictation {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- libsoxr's one-call interface (soxr.h, 0.1), opened at run time.
struct SoxrIoSpec {
    int itype;
    int otype;
    double scale;
    void* e;
    unsigned long flags;
};
struct SoxrQualitySpec {
    double precision;
    double phase_response;
    double passband_end;
    double stopband_begin;
    void* e;
    unsigned long flags;
};
constexpr int SOXR_FLOAT64_I = 1;
constexpr unsigned long SOXR_VHQ = 4;
using SoxrOneshot = const char* (*)(double, double, unsigned, const void*, std::size_t, std::size_t*, void*,
                                    std::size_t, std::size_t*, const SoxrIoSpec*, const SoxrQualitySpec*,
                                    const void*);
using SoxrQuality = SoxrQualitySpec (*)(unsigned long, unsigned long);

struct Soxr {
    std::unique_ptr<os::DynamicLibrary> library;
    SoxrOneshot oneshot = nullptr;
    SoxrQuality quality = nullptr;
};

const Soxr* soxr() {
    static std::once_flag once;
    static Soxr* loaded = nullptr;  // kept for the process
    std::call_once(once, [] {
#ifdef _WIN32
        const char* file = "soxr.dll";
#else
        const char* file = "libsoxr.so.0";
#endif
        // The machine's own library, whatever a test installed: the answer is kept.
        auto lib = os::native_dynamic_libraries().open_system(file);
        if (!lib) return;
        auto* s = new Soxr();
        s->oneshot = reinterpret_cast<SoxrOneshot>(lib->symbol("soxr_oneshot"));
        s->quality = reinterpret_cast<SoxrQuality>(lib->symbol("soxr_quality_spec"));
        s->library = std::move(lib);
        if (s->oneshot && s->quality) loaded = s;
        else delete s;
    });
    return loaded;
}

std::size_t out_length(std::size_t n, int rate) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(n) * TARGET_RATE / rate));
}

bool run_soxr(const std::vector<double>& in, int rate, std::vector<double>& out) {
    const Soxr* s = soxr();
    if (!s) return false;
    out.assign(out_length(in.size(), rate), 0.0);
    if (out.empty()) return true;
    const SoxrIoSpec io{SOXR_FLOAT64_I, SOXR_FLOAT64_I, 1.0, nullptr, 0};
    const SoxrQualitySpec q = s->quality(SOXR_VHQ, 0);
    std::size_t done = 0;
    const char* err = s->oneshot(static_cast<double>(rate), static_cast<double>(TARGET_RATE), 1, in.data(),
                                 in.size(), nullptr, out.data(), out.size(), &done, &io, &q, nullptr);
    if (err) return false;
    out.resize(done);
    return true;
}

double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 200; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// Polyphase resampling by up/down with a Kaiser-windowed (beta 5) sinc
// low-pass of 20 x max(up, down) + 1 taps, centred, so the output keeps
// the input's timing: out[m] sums in[k] x h[m x down - k x up + half].
bool run_polyphase(const std::vector<double>& in, int rate, std::vector<double>& out) {
    const int g = std::gcd(TARGET_RATE, rate);
    if (g <= 0) return false;
    const long up = TARGET_RATE / g, down = rate / g;
    const long max_rate = std::max(up, down);
    const long half = 10 * max_rate;
    const long taps = 2 * half + 1;
    std::vector<double> h(static_cast<std::size_t>(taps));
    const double fc = 1.0 / static_cast<double>(max_rate);
    const double i0b = bessel_i0(5.0);
    double sum = 0.0;
    for (long i = 0; i < taps; ++i) {
        const double x = static_cast<double>(i - half);
        const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * fc * x) / (kPi * fc * x);
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(taps - 1) - 1.0;
        const double w = bessel_i0(5.0 * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0b;
        h[static_cast<std::size_t>(i)] = sinc * fc * w;
        sum += h[static_cast<std::size_t>(i)];
    }
    for (double& v : h) v = v / sum * static_cast<double>(up);

    const long n = static_cast<long>(in.size());
    const long n_out = (n * up) / down + ((n * up) % down ? 1 : 0);
    out.assign(static_cast<std::size_t>(n_out), 0.0);
    for (long m = 0; m < n_out; ++m) {
        const long centre = m * down + half;  // index into h for k = 0
        long k_lo = centre - (taps - 1) <= 0 ? 0 : (centre - (taps - 1) + up - 1) / up;
        long k_hi = std::min(n - 1, centre / up);
        double acc = 0.0;
        for (long k = k_lo; k <= k_hi; ++k) acc += in[static_cast<std::size_t>(k)] * h[static_cast<std::size_t>(centre - k * up)];
        out[static_cast<std::size_t>(m)] = acc;
    }
    return true;
}

void run_linear(const std::vector<double>& in, int rate, std::vector<double>& out) {
    const long long n_out = std::llround(static_cast<double>(in.size()) * TARGET_RATE / rate);
    out.clear();
    if (n_out <= 0 || in.empty()) return;
    out.resize(static_cast<std::size_t>(n_out));
    const double last = static_cast<double>(in.size() - 1);
    for (long long i = 0; i < n_out; ++i) {
        const double x = n_out == 1 ? 0.0 : last * static_cast<double>(i) / static_cast<double>(n_out - 1);
        const auto k = static_cast<std::size_t>(x);
        const double f = x - static_cast<double>(k);
        const double a = in[k], b = k + 1 < in.size() ? in[k + 1] : in[k];
        out[static_cast<std::size_t>(i)] = a + (b - a) * f;
    }
}

std::int16_t to16(double v) {
    const double r = std::nearbyint(v);
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return static_cast<std::int16_t>(r);
}

}  // namespace

bool soxr_available() { return soxr() != nullptr; }

Samples resample_to_16k(const Samples& audio, int rate, Resampler force, Resampler* used) {
    if (used) *used = Resampler::Auto;
    if (audio.empty() || rate == TARGET_RATE || rate <= 0) return audio;
    double mean = 0.0;
    for (std::int16_t s : audio) mean += s;
    mean /= static_cast<double>(audio.size());
    std::vector<double> in(audio.size());
    for (std::size_t i = 0; i < audio.size(); ++i) in[i] = audio[i] - mean;

    std::vector<double> out;
    Resampler did = Resampler::Linear;
    bool ok = false;
    if (force == Resampler::Auto || force == Resampler::Soxr) {
        ok = run_soxr(in, rate, out);
        if (ok) did = Resampler::Soxr;
    }
    if (!ok && force != Resampler::Linear) {
        ok = run_polyphase(in, rate, out);
        if (ok) did = Resampler::Polyphase;
    }
    if (!ok) run_linear(in, rate, out);
    if (used) *used = did;

    Samples result(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) result[i] = to16(out[i]);
    return result;
}

double rms_of(const std::int16_t* samples, std::size_t n) {
    if (n == 0) return 0.0;
    double sq = 0.0;
    for (std::size_t i = 0; i < n; ++i) sq += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sq / static_cast<double>(n));
}

Level level_of(const Samples& audio) {
    Level l;
    for (std::int16_t s : audio) l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
    l.rms = rms_of(audio.data(), audio.size());
    return l;
}

Samples trim_silence(const Samples& audio) {
    const std::size_t frames = audio.size() / kTrimFrame;
    if (frames < 2) return audio;
    std::vector<double> rms(frames);
    double loudest = 0.0;
    for (std::size_t f = 0; f < frames; ++f) {
        rms[f] = rms_of(audio.data() + f * kTrimFrame, kTrimFrame);
        loudest = std::max(loudest, rms[f]);
    }
    if (loudest <= 0.0) return audio;
    const double threshold = std::max(kTrimFloor, loudest * kTrimFloorRatio);
    std::size_t first = frames, last = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        if (rms[f] >= threshold) {
            first = std::min(first, f);
            last = f;
        }
    }
    if (first == frames) return audio;
    const long long len = static_cast<long long>(audio.size());
    const long long start = std::max<long long>(0, static_cast<long long>(first) * kTrimFrame - kTrimMargin);
    const long long end = std::min<long long>(len, static_cast<long long>(last + 1) * kTrimFrame + kTrimMargin);
    if (end - start < kMinSamples) return audio;
    if (start == 0 && end == len) return audio;
    return Samples(audio.begin() + start, audio.begin() + end);
}

Gained apply_auto_gain(Samples audio, bool enabled) {
    Gained g;
    g.level = level_of(audio);
    if (!enabled || g.level.peak == 0) {
        g.audio = std::move(audio);
        return g;
    }
    const double gain = std::min(kGainTargetPeak / g.level.peak, kMaxAutoGain);
    if (gain <= 1.05) {
        g.audio = std::move(audio);
        return g;
    }
    for (std::int16_t& s : audio) s = to16(s * gain);
    g.level = level_of(audio);
    g.audio = std::move(audio);
    return g;
}

Samples pad_edges(const Samples& audio) {
    Samples out(audio.size() + 2 * kEdgeSilence, 0);
    std::copy(audio.begin(), audio.end(), out.begin() + kEdgeSilence);
    return out;
}

Samples prepare_audio(const Samples& audio, int rate, const ConfigManager* config, bool trim) {
    Samples a = resample_to_16k(audio, rate);
    if (trim) a = trim_silence(a);
    bool gain = true;
    if (config) {
        try {
            gain = settings::voice_auto_gain.get(*config);
        } catch (...) {
            gain = true;
        }
    }
    return pad_edges(apply_auto_gain(std::move(a), gain).audio);
}

}  // namespace orvane::dictation
