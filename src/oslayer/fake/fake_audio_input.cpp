#include "oslayer/fake/fake_audio_input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <utility>

namespace orvane::os::fake {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::int16_t clip16(double v) {
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<std::int16_t>(std::lround(v));
}

}  // namespace

FakeAudioInput::Signal FakeAudioInput::script(std::vector<Piece> pieces) {
    return [pieces = std::move(pieces)](int rate, std::int64_t offset, std::vector<std::int16_t>& out) {
        // The same noise for the same sample, whatever the block size.
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = offset + static_cast<std::int64_t>(i);
            double t = static_cast<double>(n) / rate;
            double v = 0.0;
            for (const Piece& p : pieces) {
                if (t < p.seconds) {
                    if (p.kind == Piece::Noise) {
                        std::minstd_rand g(static_cast<std::uint32_t>(n * 2654435761u + 1));
                        v = (static_cast<double>(g()) / std::minstd_rand::max() * 2.0 - 1.0) * p.amplitude;
                    } else if (p.kind == Piece::Tone) {
                        v = p.amplitude * std::sin(2.0 * kPi * p.hertz * static_cast<double>(n) / rate);
                    }
                    break;
                }
                t -= p.seconds;
            }
            out[i] = clip16(v);
        }
    };
}

FakeAudioInput::Signal FakeAudioInput::samples(std::vector<std::int16_t> audio, double tail_amplitude) {
    return [audio = std::move(audio), tail_amplitude](int, std::int64_t offset, std::vector<std::int16_t>& out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = offset + static_cast<std::int64_t>(i);
            if (n < static_cast<std::int64_t>(audio.size())) {
                out[i] = audio[static_cast<std::size_t>(n)];
            } else if (tail_amplitude > 0) {
                std::minstd_rand g(static_cast<std::uint32_t>(n * 2654435761u + 1));
                out[i] = clip16((static_cast<double>(g()) / std::minstd_rand::max() * 2.0 - 1.0) * tail_amplitude);
            } else {
                out[i] = 0;
            }
        }
    };
}

class FakeAudioInput::Stream final : public AudioStream {
public:
    Stream(FakeAudioInput* owner, int rate) : owner_(owner), rate_(rate) {}
    ~Stream() override { close(); }

    void read(std::vector<std::int16_t>& out, int frames) override {
        Signal signal;
        int delay = 0;
        {
            std::unique_lock lock(owner_->mu_);
            owner_->cv_.wait(lock, [&] { return !owner_->held_ || closed_; });
            if (closed_) throw AudioReadError("the stream is closed");
            if (owner_->fail_after_ && reads_ >= *owner_->fail_after_) throw AudioReadError("device unavailable");
            signal = owner_->signal_;
            delay = owner_->delay_ms_;
        }
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        out.assign(static_cast<std::size_t>(frames), 0);
        if (signal) signal(rate_, offset_, out);
        offset_ += frames;
        ++reads_;
        {
            std::lock_guard lock(owner_->mu_);
            ++owner_->blocks_;
        }
        owner_->cv_.notify_all();
    }
    void close() override {
        {
            std::lock_guard lock(owner_->mu_);
            if (closed_) return;
            closed_ = true;
            --owner_->open_now_;
            ++owner_->closes_;
        }
        owner_->cv_.notify_all();
    }
    int rate() const override { return rate_; }

private:
    FakeAudioInput* owner_;
    int rate_;
    std::int64_t offset_ = 0;
    int reads_ = 0;
    bool closed_ = false;
};

FakeAudioInput::FakeAudioInput() { reset(); }

void FakeAudioInput::reset() {
    {
        std::lock_guard lock(mu_);
        missing_ = false;
        devices_ = {AudioDevice{0, "Fake Microphone", host_api::kAlsa, 1, 16000.0}};
        default_ = 0;
        rates_.clear();
        refused_.clear();
        signal_ = nullptr;
        fail_after_.reset();
        held_ = false;
        delay_ms_ = 0;
        opens_.clear();
        closes_ = 0;
        blocks_ = 0;
    }
    cv_.notify_all();
}

void FakeAudioInput::set_missing(bool missing) {
    std::lock_guard lock(mu_);
    missing_ = missing;
}

void FakeAudioInput::set_devices(std::vector<AudioDevice> devices, std::optional<int> default_device) {
    std::lock_guard lock(mu_);
    devices_ = std::move(devices);
    default_ = default_device;
}

void FakeAudioInput::accept_rates(int device, std::set<int> rates) {
    std::lock_guard lock(mu_);
    rates_[device] = std::move(rates);
}

void FakeAudioInput::refuse_device(int device, bool refuse) {
    std::lock_guard lock(mu_);
    if (refuse) refused_.insert(device);
    else refused_.erase(device);
}

void FakeAudioInput::set_signal(Signal signal) {
    std::lock_guard lock(mu_);
    signal_ = std::move(signal);
}

void FakeAudioInput::fail_after(std::optional<int> blocks) {
    std::lock_guard lock(mu_);
    fail_after_ = blocks;
}

void FakeAudioInput::hold_reads() {
    std::lock_guard lock(mu_);
    held_ = true;
}

void FakeAudioInput::release_reads() {
    {
        std::lock_guard lock(mu_);
        held_ = false;
    }
    cv_.notify_all();
}

void FakeAudioInput::set_read_delay_ms(int ms) {
    std::lock_guard lock(mu_);
    delay_ms_ = ms;
}

std::vector<FakeAudioInput::OpenCall> FakeAudioInput::open_calls() const {
    std::lock_guard lock(mu_);
    return opens_;
}

int FakeAudioInput::streams_open() const {
    std::lock_guard lock(mu_);
    return open_now_;
}

int FakeAudioInput::closes() const {
    std::lock_guard lock(mu_);
    return closes_;
}

int FakeAudioInput::blocks_read() const {
    std::lock_guard lock(mu_);
    return blocks_;
}

bool FakeAudioInput::wait_blocks(int n, int ms) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return blocks_ >= n; });
}

bool FakeAudioInput::available(std::string* error) {
    std::lock_guard lock(mu_);
    if (missing_ && error) *error = "libportaudio.so.2: cannot open shared object file";
    return !missing_;
}

std::vector<AudioDevice> FakeAudioInput::devices() {
    std::lock_guard lock(mu_);
    return missing_ ? std::vector<AudioDevice>{} : devices_;
}

std::optional<int> FakeAudioInput::default_input_device() {
    std::lock_guard lock(mu_);
    if (missing_) return std::nullopt;
    return default_;
}

std::optional<std::string> FakeAudioInput::refusal(std::optional<int> device, int rate) const {
    if (missing_) return std::string("the audio library is missing");
    const std::optional<int> dev = device ? device : default_;
    if (!dev) return std::string("no default input device");
    bool listed = false;
    for (const AudioDevice& d : devices_) listed = listed || (d.index == *dev && d.max_input_channels > 0);
    if (!listed) return std::string("Invalid device");
    if (refused_.count(*dev)) return std::string("Device unavailable");
    if (auto it = rates_.find(*dev); it != rates_.end() && !it->second.count(rate))
        return std::string("Invalid sample rate");
    return std::nullopt;
}

std::unique_ptr<AudioStream> FakeAudioInput::open(std::optional<int> device, int rate, int frames_per_block,
                                                  std::string* error) {
    std::lock_guard lock(mu_);
    OpenCall call{device, rate, frames_per_block, false};
    if (auto why = refusal(device, rate)) {
        opens_.push_back(call);
        if (error) *error = *why;
        return nullptr;
    }
    call.opened = true;
    opens_.push_back(call);
    ++open_now_;
    return std::make_unique<Stream>(this, rate);
}

class FakeAudioInput::FloatStream final : public AudioCallbackStream {
public:
    FloatStream(FakeAudioInput* owner, int rate, int frames, FloatBlockCallback cb)
        : owner_(owner), rate_(rate), frames_(frames), cb_(std::move(cb)) {}
    ~FloatStream() override { close(); }
    void close() override {
        std::lock_guard lock(owner_->mu_);
        if (closed_) return;
        closed_ = true;
        --owner_->open_now_;
        ++owner_->closes_;
        auto& list = owner_->float_streams_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // The next block of the signal, as floats.
    std::vector<float> next(const Signal& signal) {
        std::vector<std::int16_t> raw(static_cast<std::size_t>(frames_), 0);
        if (signal) signal(rate_, offset_, raw);
        offset_ += frames_;
        std::vector<float> out(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) out[i] = static_cast<float>(raw[i]) / 32768.0f;
        return out;
    }
    const FloatBlockCallback& callback() const { return cb_; }

private:
    FakeAudioInput* owner_;
    int rate_;
    int frames_;
    FloatBlockCallback cb_;
    std::int64_t offset_ = 0;
    bool closed_ = false;
};

std::unique_ptr<AudioCallbackStream> FakeAudioInput::open_float(std::optional<int> device, int rate,
                                                                int frames_per_block, FloatBlockCallback on_block,
                                                                std::string* error) {
    std::lock_guard lock(mu_);
    OpenCall call{device, rate, frames_per_block, false};
    call.is_float = true;
    if (auto why = refusal(device, rate)) {
        opens_.push_back(call);
        if (error) *error = *why;
        return nullptr;
    }
    call.opened = true;
    opens_.push_back(call);
    ++open_now_;
    auto stream = std::make_unique<FloatStream>(this, rate, frames_per_block, std::move(on_block));
    float_streams_.push_back(stream.get());
    return stream;
}

int FakeAudioInput::pump(int blocks) {
    int delivered = 0;
    for (int b = 0; b < blocks; ++b) {
        std::vector<std::pair<FloatBlockCallback, std::vector<float>>> due;
        {
            std::lock_guard lock(mu_);
            for (FloatStream* s : float_streams_) due.emplace_back(s->callback(), s->next(signal_));
            blocks_ += static_cast<int>(due.size());
        }
        for (auto& [cb, samples] : due) {
            if (!cb) continue;
            try {
                cb(samples.data(), static_cast<int>(samples.size()));
            } catch (...) {
                // As the real stream: a failing block is dropped.
            }
            ++delivered;
        }
    }
    cv_.notify_all();
    return delivered;
}

}  // namespace orvane::os::fake
