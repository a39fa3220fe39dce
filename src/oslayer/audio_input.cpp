// The microphone over PortAudio, opened at run time through the dynamic
// library facility: the few declarations of its C interface used here are
// written out below (they are part of its stable ABI), so no build needs
// its headers and a machine without the library still runs.
#include "oslayer/audio_input.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include "oslayer/dynamic_library.h"

namespace orvane::os {

namespace {

std::atomic<AudioInput*> g_installed_audio_input{nullptr};

// ---- PortAudio's C interface (portaudio.h, v19)
using PaError = int;
using PaDeviceIndex = int;
using PaHostApiIndex = int;
using PaTime = double;
using PaSampleFormat = unsigned long;
using PaStreamFlags = unsigned long;
using PaStream = void;

constexpr PaError paNoError = 0;
constexpr PaError paInputOverflowed = -9981;  // samples were dropped before this read; what it gives is sound
constexpr PaDeviceIndex paNoDevice = -1;
constexpr PaSampleFormat paFloat32 = 0x00000001;
constexpr PaSampleFormat paInt16 = 0x00000008;
constexpr int paContinue = 0;
constexpr PaStreamFlags paClipOff = 0x00000001;

struct PaHostApiInfo {
    int structVersion;
    int type;
    const char* name;
    int deviceCount;
    PaDeviceIndex defaultInputDevice;
    PaDeviceIndex defaultOutputDevice;
};

struct PaDeviceInfo {
    int structVersion;
    const char* name;
    PaHostApiIndex hostApi;
    int maxInputChannels;
    int maxOutputChannels;
    PaTime defaultLowInputLatency;
    PaTime defaultLowOutputLatency;
    PaTime defaultHighInputLatency;
    PaTime defaultHighOutputLatency;
    double defaultSampleRate;
};

struct PaStreamParameters {
    PaDeviceIndex device;
    int channelCount;
    PaSampleFormat sampleFormat;
    PaTime suggestedLatency;
    void* hostApiSpecificStreamInfo;
};

struct PaStreamCallbackTimeInfo;
using PaStreamCallbackFlags = unsigned long;
using PaStreamCallback = int(const void* input, void* output, unsigned long frames,
                             const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user);

struct PortAudioApi {
    std::unique_ptr<DynamicLibrary> library;
    PaError (*initialize)() = nullptr;
    PaError (*terminate)() = nullptr;
    const char* (*error_text)(PaError) = nullptr;
    PaDeviceIndex (*device_count)() = nullptr;
    PaDeviceIndex (*default_input)() = nullptr;
    const PaDeviceInfo* (*device_info)(PaDeviceIndex) = nullptr;
    const PaHostApiInfo* (*host_api_info)(PaHostApiIndex) = nullptr;
    PaError (*open_stream)(PaStream**, const PaStreamParameters*, const PaStreamParameters*, double, unsigned long,
                           PaStreamFlags, PaStreamCallback*, void*) = nullptr;
    PaError (*start_stream)(PaStream*) = nullptr;
    PaError (*stop_stream)(PaStream*) = nullptr;
    PaError (*close_stream)(PaStream*) = nullptr;
    PaError (*read_stream)(PaStream*, void*, unsigned long) = nullptr;

    std::string text_of(PaError e) const {
        const char* t = error_text ? error_text(e) : nullptr;
        return t ? t : "PortAudio error " + std::to_string(e);
    }
};

template <class F>
bool take(DynamicLibrary& lib, const char* name, F& out) {
    out = reinterpret_cast<F>(lib.symbol(name));
    return out != nullptr;
}

std::shared_ptr<PortAudioApi> load_api(const std::string& file, std::string* error) {
    auto api = std::make_shared<PortAudioApi>();
    std::string why;
    api->library = dynamic_libraries().open_system(file, &why);
    if (!api->library) {
        if (error) *error = file + ": " + why;
        return nullptr;
    }
    DynamicLibrary& l = *api->library;
    const bool all = take(l, "Pa_Initialize", api->initialize) && take(l, "Pa_Terminate", api->terminate) &&
                     take(l, "Pa_GetErrorText", api->error_text) &&
                     take(l, "Pa_GetDeviceCount", api->device_count) &&
                     take(l, "Pa_GetDefaultInputDevice", api->default_input) &&
                     take(l, "Pa_GetDeviceInfo", api->device_info) &&
                     take(l, "Pa_GetHostApiInfo", api->host_api_info) &&
                     take(l, "Pa_OpenStream", api->open_stream) && take(l, "Pa_StartStream", api->start_stream) &&
                     take(l, "Pa_StopStream", api->stop_stream) && take(l, "Pa_CloseStream", api->close_stream) &&
                     take(l, "Pa_ReadStream", api->read_stream);
    if (!all) {
        if (error) *error = file + ": not a PortAudio library";
        return nullptr;
    }
    return api;
}

// PortAudio keeps process-wide state that is not safe to touch from two
// threads at once: every initialise, terminate, query and open goes
// through this lock.  Reads of an open stream do not.
std::mutex& pa_lock() {
    static auto* m = new std::mutex();
    return *m;
}

// One initialisation of the library; PortAudio counts them and reads the
// device list afresh when the count comes back from zero.
class Session {
public:
    explicit Session(std::shared_ptr<PortAudioApi> api) : api_(std::move(api)) {}
    ~Session() {
        if (started_) {
            std::lock_guard lock(pa_lock());
            api_->terminate();
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool start(std::string* error) {
        const PaError e = api_->initialize();
        if (e != paNoError) {
            if (error) *error = api_->text_of(e);
            return false;
        }
        started_ = true;
        return true;
    }
    PortAudioApi& api() { return *api_; }

private:
    std::shared_ptr<PortAudioApi> api_;
    bool started_ = false;
};

class PortAudioStream final : public AudioStream {
public:
    PortAudioStream(std::shared_ptr<Session> session, PaStream* stream, int rate)
        : session_(std::move(session)), stream_(stream), rate_(rate) {}
    ~PortAudioStream() override { close(); }

    void read(std::vector<std::int16_t>& out, int frames) override {
        if (!stream_) throw AudioReadError("the stream is closed");
        out.resize(static_cast<std::size_t>(frames > 0 ? frames : 0));
        if (out.empty()) return;
        const PaError e = session_->api().read_stream(stream_, out.data(), static_cast<unsigned long>(frames));
        if (e != paNoError && e != paInputOverflowed) throw AudioReadError(session_->api().text_of(e));
    }
    void close() override {
        if (!stream_) return;
        std::lock_guard lock(pa_lock());
        session_->api().stop_stream(stream_);
        session_->api().close_stream(stream_);
        stream_ = nullptr;
    }
    int rate() const override { return rate_; }

private:
    std::shared_ptr<Session> session_;
    PaStream* stream_;
    int rate_;
};

// The callback's owner: PortAudio gets its address as the user data and
// calls it on its own thread until the stream is stopped.
struct FloatSink {
    FloatBlockCallback on_block;

    static int deliver(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                       PaStreamCallbackFlags, void* user) {
        auto* sink = static_cast<FloatSink*>(user);
        if (input && sink && sink->on_block) {
            try {
                sink->on_block(static_cast<const float*>(input), static_cast<int>(frames));
            } catch (...) {
                // A failing block is dropped; the stream goes on.
            }
        }
        return paContinue;
    }
};

class PortAudioCallbackStream final : public AudioCallbackStream {
public:
    PortAudioCallbackStream(std::shared_ptr<Session> session, PaStream* stream, std::unique_ptr<FloatSink> sink)
        : session_(std::move(session)), stream_(stream), sink_(std::move(sink)) {}
    ~PortAudioCallbackStream() override { close(); }

    void close() override {
        if (!stream_) return;
        std::lock_guard lock(pa_lock());
        // Stopping waits for a running callback to return; only then may
        // the sink go.
        session_->api().stop_stream(stream_);
        session_->api().close_stream(stream_);
        stream_ = nullptr;
    }

private:
    std::shared_ptr<Session> session_;
    PaStream* stream_;
    std::unique_ptr<FloatSink> sink_;
};

class PortAudioInput final : public AudioInput {
public:
    explicit PortAudioInput(std::string file) : file_(std::move(file)) {}

    bool available(std::string* error) override { return session(error) != nullptr; }

    std::vector<AudioDevice> devices() override {
        std::vector<AudioDevice> out;
        auto s = session(nullptr);
        if (!s) return out;
        std::lock_guard lock(pa_lock());
        PortAudioApi& pa = s->api();
        const PaDeviceIndex n = pa.device_count();
        for (PaDeviceIndex i = 0; i < n; ++i) {
            const PaDeviceInfo* d = pa.device_info(i);
            if (!d) continue;
            const PaHostApiInfo* h = pa.host_api_info(d->hostApi);
            out.push_back(AudioDevice{i, d->name ? d->name : "", h ? h->type : -1, d->maxInputChannels,
                                      d->defaultSampleRate});
        }
        return out;
    }

    std::optional<int> default_input_device() override {
        auto s = session(nullptr);
        if (!s) return std::nullopt;
        std::lock_guard lock(pa_lock());
        const PaDeviceIndex d = s->api().default_input();
        if (d == paNoDevice || d < 0) return std::nullopt;
        return d;
    }

    std::unique_ptr<AudioStream> open(std::optional<int> device, int rate, int frames_per_block,
                                      std::string* error) override {
        auto s = session(error);
        if (!s) return nullptr;
        std::lock_guard lock(pa_lock());
        PortAudioApi& pa = s->api();
        const PaDeviceIndex dev = device ? *device : pa.default_input();
        const PaDeviceInfo* info = dev >= 0 && dev < pa.device_count() ? pa.device_info(dev) : nullptr;
        if (!info || info->maxInputChannels < 1) {
            if (error) *error = "no such input device";
            return nullptr;
        }
        PaStreamParameters in{dev, 1, paInt16, info->defaultHighInputLatency, nullptr};
        PaStream* stream = nullptr;
        PaError e = pa.open_stream(&stream, &in, nullptr, rate, static_cast<unsigned long>(frames_per_block),
                                   paClipOff, nullptr, nullptr);
        if (e == paNoError) {
            e = pa.start_stream(stream);
            if (e != paNoError) pa.close_stream(stream);
        }
        if (e != paNoError) {
            if (error) *error = pa.text_of(e);
            return nullptr;
        }
        return std::make_unique<PortAudioStream>(std::move(s), stream, rate);
    }

    std::unique_ptr<AudioCallbackStream> open_float(std::optional<int> device, int rate, int frames_per_block,
                                                    FloatBlockCallback on_block, std::string* error) override {
        auto s = session(error);
        if (!s) return nullptr;
        std::lock_guard lock(pa_lock());
        PortAudioApi& pa = s->api();
        const PaDeviceIndex dev = device ? *device : pa.default_input();
        const PaDeviceInfo* info = dev >= 0 && dev < pa.device_count() ? pa.device_info(dev) : nullptr;
        if (!info || info->maxInputChannels < 1) {
            if (error) *error = "no such input device";
            return nullptr;
        }
        auto sink = std::make_unique<FloatSink>();
        sink->on_block = std::move(on_block);
        PaStreamParameters in{dev, 1, paFloat32, info->defaultLowInputLatency, nullptr};
        PaStream* stream = nullptr;
        PaError e = pa.open_stream(&stream, &in, nullptr, rate, static_cast<unsigned long>(frames_per_block),
                                   paClipOff, &FloatSink::deliver, sink.get());
        if (e == paNoError) {
            e = pa.start_stream(stream);
            if (e != paNoError) pa.close_stream(stream);
        }
        if (e != paNoError) {
            if (error) *error = pa.text_of(e);
            return nullptr;
        }
        return std::make_unique<PortAudioCallbackStream>(std::move(s), stream, std::move(sink));
    }

private:
    // Initialising PortAudio reads every device of every host API (about a
    // third of a second here, more with many devices), and a recording
    // asks several things in a row (is it there, the devices, the default,
    // then an open per rate tried): they share one initialisation made
    // less than kReuse ago, so the microphone opens at once.  The library
    // stays loaded, and initialised until the next call after that.
    static constexpr std::chrono::seconds kReuse{3};

    std::shared_ptr<Session> session(std::string* error) {
        std::lock_guard lock(mu_);
        const auto now = std::chrono::steady_clock::now();
        if (recent_ && now - recent_at_ < kReuse) return recent_;
        recent_.reset();  // the last holder lets the library go
        if (!api_) api_ = load_api(file_, error);
        if (!api_) return nullptr;
        auto s = std::make_shared<Session>(api_);
        {
            std::lock_guard pa(pa_lock());
            if (!s->start(error)) return nullptr;
        }
        recent_ = s;
        recent_at_ = now;
        return s;
    }

    std::string file_;
    std::mutex mu_;
    std::shared_ptr<PortAudioApi> api_;
    std::shared_ptr<Session> recent_;
    std::chrono::steady_clock::time_point recent_at_;
};

}  // namespace

std::string portaudio_library_name() {
#ifdef _WIN32
    return "portaudio.dll";
#else
    return "libportaudio.so.2";
#endif
}

std::unique_ptr<AudioInput> make_portaudio_input(const std::string& library_file) {
    return std::make_unique<PortAudioInput>(library_file);
}

AudioInput& native_audio_input() {
    static auto* input = make_portaudio_input(portaudio_library_name()).release();
    return *input;
}

AudioInput& audio_input() {
    if (AudioInput* a = g_installed_audio_input.load()) return *a;
    return native_audio_input();
}

void set_audio_input(AudioInput* input) { g_installed_audio_input.store(input); }

}  // namespace orvane::os
