#include "dictation/audio_conditioning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::dictation {
namespace {

constexpr double kConditioningPi = 3.14159265358979323846;

Samples conditioning_tone(int rate, double seconds, double hertz, double amplitude, double offset = 0.0) {
    Samples s(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(
            std::lround(offset + amplitude * std::sin(2.0 * kConditioningPi * hertz * static_cast<double>(i) / rate)));
    return s;
}

// The tone's pitch from the upward zero crossings of its middle half.
double conditioning_pitch(const Samples& s, int rate) {
    const std::size_t from = s.size() / 4, to = 3 * s.size() / 4;
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

Samples conditioning_concat(std::initializer_list<Samples> parts) {
    Samples out;
    for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(AudioConditioning, EachResamplerKeepsLengthAndPitch) {
    struct Case {
        Resampler resampler;
        const char* name;
    };
    for (const Case& c : {Case{Resampler::Soxr, "soxr"}, Case{Resampler::Polyphase, "polyphase"},
                          Case{Resampler::Linear, "linear"}}) {
        if (c.resampler == Resampler::Soxr && !soxr_available()) {
            ADD_FAILURE() << "libsoxr is part of this machine's set-up and did not load";
            continue;
        }
        for (int rate : {48000, 44100, 32000, 22050, 8000}) {
            const Samples in = conditioning_tone(rate, 1.3, 1000.0, 12000.0);
            Resampler used = Resampler::Auto;
            const Samples out = resample_to_16k(in, rate, c.resampler, &used);
            EXPECT_EQ(used, c.resampler) << c.name << " " << rate;
            const double expected = std::round(static_cast<double>(in.size()) * 16000.0 / rate);
            EXPECT_NEAR(static_cast<double>(out.size()), expected, 1.0) << c.name << " " << rate;
            EXPECT_NEAR(conditioning_pitch(out, 16000), 1000.0, 10.0) << c.name << " " << rate;
            EXPECT_NEAR(level_of(out).peak, 12000, 1200) << c.name << " " << rate;
        }
    }
}

TEST(AudioConditioning, BandLimitedResamplersDropWhatSixteenKilohertzCannotHold) {
    // 9 kHz is above what 16 kHz can hold (8 kHz): a resampler that
    // low-passes first leaves next to nothing of it, where plain decimation
    // would fold it down to 7 kHz at full strength.
    const Samples in = conditioning_tone(48000, 1.0, 9000.0, 12000.0);
    EXPECT_LT(level_of(resample_to_16k(in, 48000, Resampler::Polyphase)).rms, 300.0);
    if (soxr_available()) {
        EXPECT_LT(level_of(resample_to_16k(in, 48000, Resampler::Soxr)).rms, 300.0);
    }
}

TEST(AudioConditioning, RemovesTheDcOffsetAndLeavesSixteenKilohertzAlone) {
    const Samples shifted = conditioning_tone(48000, 1.0, 440.0, 3000.0, 5000.0);
    const Samples out = resample_to_16k(shifted, 48000);
    double mean = 0;
    for (std::int16_t v : out) mean += v;
    EXPECT_NEAR(mean / static_cast<double>(out.size()), 0.0, 50.0);

    const Samples same = conditioning_tone(16000, 0.5, 440.0, 3000.0, 5000.0);
    EXPECT_EQ(resample_to_16k(same, 16000), same);
    EXPECT_TRUE(resample_to_16k(Samples{}, 44100).empty());
    EXPECT_TRUE(resample_to_16k(Samples{1, 2}, 48000, Resampler::Linear).size() <= 1);
}

TEST(AudioConditioning, TrimsOnlyTheQuietEndsAndNeverBelowFourTenthsOfASecond) {
    const Samples quiet2s(32000, 0);
    const Samples speech = conditioning_tone(16000, 1.0, 300.0, 8000.0);
    struct Case {
        const char* name;
        Samples in;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        // 2 s of silence, 1 s of speech, 2 s of silence: the speech and 0.15 s each side.
        {"speech between silences", conditioning_concat({quiet2s, speech, quiet2s}), 16000 + 2 * 2400},
        // A 60 ms click: click plus margins is 0.36 s, under 0.4 s, so all of it stays.
        {"a click", conditioning_concat({quiet2s, conditioning_tone(16000, 0.06, 300.0, 8000.0), quiet2s}),
         32000 + 960 + 32000},
        {"silence", quiet2s, quiet2s.size()},
        {"one frame", Samples(500, 900), 500},
        {"loud to the edges", speech, speech.size()},
    };
    for (const Case& c : cases) {
        const Samples out = trim_silence(c.in);
        EXPECT_EQ(out.size(), c.expected) << c.name;
        EXPECT_GE(out.size(), std::min<std::size_t>(c.in.size(), kMinSamples)) << c.name;
    }
    // The middle is never touched: a pause inside the speech stays.
    const Samples paused = conditioning_concat({quiet2s, speech, quiet2s, speech, quiet2s});
    EXPECT_EQ(trim_silence(paused).size(), 16000 + 32000 + 16000 + 2 * 2400);
}

TEST(AudioConditioning, AutoGainRaisesQuietAudioAtMostTwelveTimes) {
    struct Case {
        int amplitude;
        bool enabled;
        int peak_after;
    };
    const std::vector<Case> cases = {
        {1000, true, 12000},  // 18x wanted, 12x allowed
        {9000, true, 18000},  // doubled to the target
        {17500, true, 17500}, // 1.03x is not worth it
        {1000, false, 1000},  // switched off
        {0, true, 0},         // silence stays silence
    };
    for (const Case& c : cases) {
        Samples in = conditioning_tone(16000, 0.5, 200.0, c.amplitude);
        const Gained g = apply_auto_gain(in, c.enabled);
        EXPECT_NEAR(g.level.peak, c.peak_after, 15) << c.amplitude << " " << c.enabled;
        EXPECT_EQ(g.level.peak, level_of(g.audio).peak);
    }
}

TEST(AudioConditioning, PadsAFifthOfASecondOfZerosAtEachEnd) {
    const Samples in(1000, 7);
    const Samples out = pad_edges(in);
    ASSERT_EQ(out.size(), 1000u + 2 * 3200);
    EXPECT_EQ(out[3199], 0);
    EXPECT_EQ(out[3200], 7);
    EXPECT_EQ(out[3200 + 999], 7);
    EXPECT_EQ(out[3200 + 1000], 0);
}

}  // namespace
}  // namespace orvane::dictation
