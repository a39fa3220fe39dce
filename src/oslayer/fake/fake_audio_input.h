// Microphones for tests: a device list, devices that refuse some rates or
// refuse to open at all, a library that is missing, and a signal served in
// blocks (a recording's samples, or a script of silence, noise and tones
// made at whatever rate the stream opened), with a read that fails after a
// number of blocks and reads that wait until the test lets them go.  Every
// open attempt, close and block read is counted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "oslayer/audio_input.h"

namespace orvane::os::fake {

class FakeAudioInput final : public AudioInput {
public:
    // Fills `out` (already sized) with the samples from `offset` on, at
    // the stream's rate.
    using Signal = std::function<void(int rate, std::int64_t offset, std::vector<std::int16_t>& out)>;

    struct Piece {
        enum Kind { Silence, Noise, Tone } kind = Silence;
        double seconds = 0.0;
        double amplitude = 0.0;  // noise: uniform in +-amplitude; tone: the peak
        double hertz = 0.0;      // tone
    };
    // The pieces in order, then silence.
    static Signal script(std::vector<Piece> pieces);
    // These samples whatever the rate (the test opens at their own rate),
    // then silence, or quiet noise of `tail_amplitude` when it is above 0.
    static Signal samples(std::vector<std::int16_t> audio, double tail_amplitude = 0.0);

    struct OpenCall {
        std::optional<int> device;
        int rate = 0;
        int frames = 0;
        bool opened = false;
        bool is_float = false;  // open_float (the callback stream)
    };

    FakeAudioInput();

    // Back to one working microphone ("Fake Microphone", index 0, 16 kHz),
    // no signal and nothing counted.
    void reset();

    // ---- the machine
    void set_missing(bool missing);
    void set_devices(std::vector<AudioDevice> devices, std::optional<int> default_device);
    // The rates a device opens at (no entry: every rate).
    void accept_rates(int device, std::set<int> rates);
    void refuse_device(int device, bool refuse = true);
    void set_signal(Signal signal);
    // The read after `blocks` good ones (counted per stream) throws.
    void fail_after(std::optional<int> blocks);
    // While held, reads wait (the recording stays running); release lets
    // them go on.
    void hold_reads();
    void release_reads();
    // Each read sleeps this long (a microphone gives blocks in real time).
    void set_read_delay_ms(int ms);

    // ---- what happened
    std::vector<OpenCall> open_calls() const;
    int streams_open() const;
    int closes() const;
    int blocks_read() const;
    // Waits until at least n blocks were read; false after `ms`.
    bool wait_blocks(int n, int ms = 5000) const;

    // ---- callback streams: nothing runs by itself; each pump hands the
    // next `blocks` blocks of the signal (as floats in -1..1) to every open
    // float stream's callback, on the calling thread.  Answers how many
    // callbacks ran.
    int pump(int blocks = 1);

    // ---- AudioInput
    bool available(std::string* error) override;
    std::vector<AudioDevice> devices() override;
    std::optional<int> default_input_device() override;
    std::unique_ptr<AudioStream> open(std::optional<int> device, int rate, int frames_per_block,
                                      std::string* error) override;
    std::unique_ptr<AudioCallbackStream> open_float(std::optional<int> device, int rate, int frames_per_block,
                                                    FloatBlockCallback on_block, std::string* error) override;

private:
    class Stream;
    friend class Stream;
    class FloatStream;
    friend class FloatStream;

    // Why an open of this device at this rate fails; nothing when it opens.
    // Called under mu_.
    std::optional<std::string> refusal(std::optional<int> device, int rate) const;

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    bool missing_ = false;
    std::vector<AudioDevice> devices_;
    std::optional<int> default_;
    std::map<int, std::set<int>> rates_;
    std::set<int> refused_;
    Signal signal_;
    std::optional<int> fail_after_;
    bool held_ = false;
    int delay_ms_ = 0;
    std::vector<OpenCall> opens_;
    int open_now_ = 0;
    int closes_ = 0;
    int blocks_ = 0;
    std::vector<FloatStream*> float_streams_;
};

// Installs a fake while it lives.
class ScopedAudioInput {
public:
    explicit ScopedAudioInput(AudioInput* a) { set_audio_input(a); }
    ~ScopedAudioInput() { set_audio_input(nullptr); }
    ScopedAudioInput(const ScopedAudioInput&) = delete;
    ScopedAudioInput& operator=(const ScopedAudioInput&) = delete;
};

}  // namespace orvane::os::fake
