// The teleprompter's voice detector: its own microphone stream of mono
// float blocks (1024 frames at 16 kHz) and a loudness follower with an
// adaptive noise floor.  The audio thread's callback writes only the two
// numbers `level` and `floor`, each a whole atomic value; the GUI thread
// reads them through is_speaking.  No lock is taken.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace orvane {
class ConfigManager;
namespace os {
class AudioCallbackStream;
}
}  // namespace orvane

namespace orvane::dictation {

class VoiceActivity {
public:
    static constexpr int kRate = 16000;
    static constexpr int kBlockFrames = 1024;

    explicit VoiceActivity(const ConfigManager* config);
    ~VoiceActivity();
    VoiceActivity(const VoiceActivity&) = delete;
    VoiceActivity& operator=(const VoiceActivity&) = delete;

    // Opens the saved microphone (else the system default) and starts the
    // stream; false, with the reason in error(), when it will not open.
    bool start();
    bool started() const { return ok_; }
    // The smoothed level is above max(3 x floor + 0.004, 0.012); false
    // while no stream runs.
    bool is_speaking() const;
    // Stops and closes the stream; afterwards started() is false.
    void stop();
    // The last failure to open the microphone (for logs, never shown).
    const std::string& error() const { return error_; }

    // One block of samples, as the stream's callback hands it (tests may
    // feed blocks themselves).
    void feed(const float* samples, int frames);
    double level() const { return level_.load(std::memory_order_relaxed); }
    double noise_floor() const { return floor_.load(std::memory_order_relaxed); }

private:
    const ConfigManager* config_;
    std::unique_ptr<os::AudioCallbackStream> stream_;
    std::atomic<double> level_{0.0};
    std::atomic<double> floor_{0.02};
    bool ok_ = false;
    std::string error_;
};

}  // namespace orvane::dictation
