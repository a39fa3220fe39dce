#include "dictation/voice_activity.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "dictation/microphones.h"
#include "oslayer/audio_input.h"

namespace orvane::dictation {

VoiceActivity::VoiceActivity(const ConfigManager* config) : config_(config) {}

VoiceActivity::~VoiceActivity() { stop(); }

bool VoiceActivity::start() {
    stop();
    try {
        const std::optional<int> device = resolve_input_device(config_);
        std::string why;
        stream_ = os::audio_input().open_float(
            device, kRate, kBlockFrames, [this](const float* x, int n) { feed(x, n); }, &why);
        if (!stream_) {
            error_ = why.empty() ? std::string("the microphone did not open") : why;
            ok_ = false;
            return false;
        }
    } catch (const std::exception& e) {
        error_ = e.what();
        stream_.reset();
        ok_ = false;
        return false;
    }
    error_.clear();
    ok_ = true;
    return true;
}

void VoiceActivity::feed(const float* x, int n) {
    if (!x || n <= 0) return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    const double rms = std::sqrt(sum / n);
    if (!std::isfinite(rms)) return;
    const double level = level_.load(std::memory_order_relaxed);
    level_.store(0.55 * level + 0.45 * rms, std::memory_order_relaxed);
    // The floor falls fast to a quieter room and rises slowly under speech.
    const double fl = floor_.load(std::memory_order_relaxed);
    floor_.store(rms < fl ? 0.9 * fl + 0.1 * rms : 0.999 * fl + 0.001 * rms, std::memory_order_relaxed);
}

bool VoiceActivity::is_speaking() const {
    if (!ok_) return false;
    return level() > std::max(3.0 * noise_floor() + 0.004, 0.012);
}

void VoiceActivity::stop() {
    if (stream_) {
        try {
            stream_->close();
        } catch (...) {
        }
        stream_.reset();
    }
    ok_ = false;
}

}  // namespace orvane::dictation
