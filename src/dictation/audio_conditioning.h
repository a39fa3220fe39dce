// What a recording goes through before a transcriber hears it: 16 kHz,
// the silence at both ends trimmed, raised toward a good level, and a short
// silence added at each end.  Pure functions over 16-bit mono samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::dictation {

using Samples = std::vector<std::int16_t>;

inline constexpr int TARGET_RATE = 16000;
inline constexpr int kMinSamples = 6400;       // 0.4 s at 16 kHz: anything shorter is too short
inline constexpr int kEdgeSilence = 3200;      // 0.2 s of zeros at each end
inline constexpr int kTrimFrame = 320;         // 20 ms
inline constexpr int kTrimMargin = 2400;       // 0.15 s kept around the loud part
inline constexpr double kTrimFloorRatio = 0.06;
inline constexpr double kTrimFloor = 120.0;
inline constexpr double kGainTargetPeak = 18000.0;
inline constexpr double kMaxAutoGain = 12.0;

// The band-limited resamplers, best first.  Auto takes libsoxr at its very
// high quality when the library loads, else the polyphase filter; linear
// interpolation is the last resort.
enum class Resampler { Auto, Soxr, Polyphase, Linear };

// Whether libsoxr could be loaded (tried once per process).
bool soxr_available();

// The audio at 16 kHz: the DC offset removed, resampled, rounded and
// clipped.  Audio already at 16 kHz (or empty) comes back unchanged.  A
// forced resampler that cannot run falls to the next one; `used` says which
// one did the work.
Samples resample_to_16k(const Samples& audio, int rate, Resampler force = Resampler::Auto,
                        Resampler* used = nullptr);

struct Level {
    int peak = 0;     // the largest magnitude
    double rms = 0.0;
};
Level level_of(const Samples& audio);
double rms_of(const std::int16_t* samples, std::size_t n);

// The audio without the quiet at its ends (a margin of 0.15 s kept around
// the loud part), never touching the middle and never leaving less than
// 0.4 s: then it comes back whole.
Samples trim_silence(const Samples& audio);

struct Gained {
    Samples audio;
    Level level;  // after the gain
};
// Quiet audio raised toward a peak of 18000, at most 12 times; unchanged
// when `enabled` is false, the audio is silent or the gain would be small.
Gained apply_auto_gain(Samples audio, bool enabled);

// 0.2 s of zeros before and after.
Samples pad_edges(const Samples& audio);

// The whole chain for audio that does not come from a microphone:
// resample, trim (when asked), auto gain (the `voice_auto_gain` setting),
// edge silence.
Samples prepare_audio(const Samples& audio, int rate, const ConfigManager* config, bool trim = true);

}  // namespace orvane::dictation
