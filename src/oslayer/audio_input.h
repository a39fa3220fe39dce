// Microphones: the input devices the system offers, a blocking capture
// stream of mono 16-bit samples, and a stream that hands blocks of mono
// float samples to a callback.  The real backend is PortAudio, opened at
// run time (a machine without it can still run the program: it just has no
// microphone support).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::os {

// PortAudio's host API type ids (stable across machines, unlike the host
// API indices, which depend on what a build of the library holds).
namespace host_api {
inline constexpr int kDirectSound = 1;
inline constexpr int kMme = 2;
inline constexpr int kAlsa = 8;
inline constexpr int kWdmKs = 11;
inline constexpr int kJack = 12;
inline constexpr int kWasapi = 13;
}  // namespace host_api

struct AudioDevice {
    int index = 0;                 // valid until the device list changes
    std::string name;              // as the system reports it
    int host_api_type = 0;         // one of host_api, or another type id
    int max_input_channels = 0;
    double default_sample_rate = 0.0;
};

// A read that failed: the device stopped, was unplugged or errored.
class AudioReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open, started capture stream.  Closing (or destroying) stops it.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Blocks until `frames` samples (the block size) are read into `out`
    // (resized to fit).  Throws AudioReadError.
    virtual void read(std::vector<std::int16_t>& out, int frames) = 0;
    // Stops and closes; safe to call more than once.
    virtual void close() = 0;
    virtual int rate() const = 0;
};

// An open, started stream that hands every block to its callback on the
// audio library's own thread.  After close() (or destruction) returns, the
// callback is not running and is never called again.
class AudioCallbackStream {
public:
    virtual ~AudioCallbackStream() = default;
    // Stops and closes; safe to call more than once.
    virtual void close() = 0;
};

// One block of mono samples in -1..1.  Runs on the audio thread: it must
// be quick and must not throw (what it throws is dropped).
using FloatBlockCallback = std::function<void(const float* samples, int frames)>;

class AudioInput {
public:
    virtual ~AudioInput() = default;
    // Whether the capture library loads and starts.  False, with a reason
    // in `error`, when it is missing from this install.
    virtual bool available(std::string* error = nullptr) = 0;
    // Every device (inputs and outputs); empty without the library.
    virtual std::vector<AudioDevice> devices() = 0;
    // The system's default input device, when it has one.
    virtual std::optional<int> default_input_device() = 0;
    // Opens and starts a mono 16-bit stream on the device (the default
    // input device when none is given) at `rate` with blocks of
    // `frames_per_block`.  Nothing, with the library's reason in `error`,
    // when the device refuses.
    virtual std::unique_ptr<AudioStream> open(std::optional<int> device, int rate, int frames_per_block,
                                              std::string* error = nullptr) = 0;
    // Opens and starts a mono 32-bit float stream on the device (the
    // default input device when none is given) at `rate`, handing each
    // block of `frames_per_block` samples to `on_block`.  Nothing, with the
    // reason in `error`, when the device refuses.
    virtual std::unique_ptr<AudioCallbackStream> open_float(std::optional<int> device, int rate,
                                                            int frames_per_block, FloatBlockCallback on_block,
                                                            std::string* error = nullptr) = 0;
};

// The facility in use: the real one of this build, or the fake a test
// installed (set_audio_input(nullptr) goes back to the real one).
AudioInput& audio_input();
void set_audio_input(AudioInput* input);
// The real backend (created on first use, lives for the process).
AudioInput& native_audio_input();
// The system's PortAudio library ("libportaudio.so.2", "portaudio.dll").
std::string portaudio_library_name();
// A PortAudio backend over another library file (tests: a missing one).
std::unique_ptr<AudioInput> make_portaudio_input(const std::string& library_file);

}  // namespace orvane::os
