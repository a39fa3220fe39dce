#include "dictation/speech_worker.h"

#include <QMetaMethod>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "dictation/backend_access.h"
#include "dictation/cloud_fallback.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "dictation/speech_text.h"
#include "dictation/transcribe_client.h"
#include "monitor/privacy.h"
#include "oslayer/audio_input.h"

namespace orvane::dictation {

namespace {

// The technical half of a failure the person was told about in words:
// the step and the failure's kind, never its message.
void log_failure(const char* step, const char* kind) { log::warningf("Voice input: %s (%s)", step, kind); }

struct CaptureStream {
    std::unique_ptr<os::AudioStream> stream;
    int rate = 0;
    int block = 0;
    std::string error;
};

// The device's own default rate first, then the usual ones; the first the
// device opens at wins.
CaptureStream open_capture(os::AudioInput& input, std::optional<int> device) {
    CaptureStream out;
    std::vector<int> rates;
    const std::optional<int> which = device ? device : input.default_input_device();
    if (which) {
        for (const os::AudioDevice& d : input.devices())
            if (d.index == *which && d.default_sample_rate > 0)
                rates.push_back(static_cast<int>(std::lround(d.default_sample_rate)));
    }
    for (int r : FALLBACK_RATES)
        if (std::find(rates.begin(), rates.end(), r) == rates.end()) rates.push_back(r);
    out.error = "No supported sample rate";
    for (int rate : rates) {
        const int block = block_size_for(rate);
        std::string why;
        auto s = input.open(device, rate, block, &why);
        if (s) {
            out.stream = std::move(s);
            out.rate = rate;
            out.block = block;
            return out;
        }
        if (!why.empty()) out.error = why;
    }
    return out;
}

}  // namespace

// One partial pass at a time, on a short thread of its own that may
// outlive the recording: it reaches the worker only through this record,
// and once the worker has let go (`closed`) it emits nothing.
struct SpeechWorker::Partials {
    std::mutex mu;
    std::condition_variable cv;
    bool running = false;
    bool closed = false;
    SpeechWorker* worker = nullptr;
};

int block_size_for(int rate) { return std::max(256, static_cast<int>(rate * static_cast<long long>(CHUNK_MS) / 1000)); }

std::string backend_name(const ConfigManager* config) {
    if (!config) return "cloud";
    try {
        if (trim(settings::privacy_mode.get(*config)) == "fully_local") return "local";
        const std::string b = to_lower_ascii(trim(settings::voice_backend.get(*config)));
        return b.empty() ? "cloud" : b;
    } catch (...) {
        return "cloud";
    }
}

std::string warm_for_recording(const ConfigManager* config) {
    if (backend_name(config) == "local") return "local backend, nothing to warm";
    const std::string base = cloud_backend_url(config);
    if (base.empty()) return "no backend url";
    try {
        if (warm_connection(base)) return "cloud connection open";
    } catch (...) {
        return "warm failed";
    }
    warm_local_fallback(config);
    return "cloud unreachable, warming local";
}

SpeechWorker::SpeechWorker(SpeechOptions options, QObject* parent)
    : QThread(parent), options_(std::move(options)), partials_(std::make_shared<Partials>()) {
    if (options_.silence_secs <= 0) options_.silence_secs = SILENCE_SECS;
    if (options_.no_speech_secs <= 0) options_.no_speech_secs = NO_SPEECH_SECS;
    if (options_.max_secs <= 0) options_.max_secs = MAX_SECONDS;
    partials_->worker = this;
}

SpeechWorker::~SpeechWorker() {
    std::lock_guard lock(partials_->mu);
    partials_->closed = true;
    partials_->worker = nullptr;
}

void SpeechWorker::stop_recording() { running_.store(false); }

void SpeechWorker::cancel() {
    cancelled_.store(true);
    running_.store(false);
}

std::string SpeechWorker::backend_name() const {
    if (options_.local_first) {
        try {
            if (local_model_is_loaded(options_.config)) return "local";
        } catch (...) {
        }
    }
    return dictation::backend_name(options_.config);
}

std::string SpeechWorker::cloud_backend_url() const { return dictation::cloud_backend_url(options_.config); }

std::string SpeechWorker::warm_for_recording() const { return dictation::warm_for_recording(options_.config); }

double SpeechWorker::clock_now() const { return options_.clock ? options_.clock() : monotonic_now(); }

void SpeechWorker::run() {
    try {
        record();
    } catch (const std::exception&) {
        log_failure("the recording failed", "exception");
        if (!cancelled_) fail(DICTATION_FAILED_NOTICE);
    } catch (...) {
        log_failure("the recording failed", "unknown");
        if (!cancelled_) fail(DICTATION_FAILED_NOTICE);
    }
    std::lock_guard lock(partials_->mu);
    partials_->closed = true;
}

void SpeechWorker::record() {
    os::AudioInput& input = os::audio_input();
    std::string why;
    if (!input.available(&why)) {
        log_failure("the audio library would not load", "LibraryMissing");
        fail(MIC_SUPPORT_MISSING_NOTICE);
        return;
    }

    CaptureStream cap = open_capture(input, options_.device_index);
    if (!cap.stream && options_.device_index) {
        cap = open_capture(input, std::nullopt);
        if (!cap.stream) {
            log_failure("the saved microphone and the default one would not open", "OpenError");
            fail(MIC_NOT_OPENED_NOTICE);
            return;
        }
    } else if (!cap.stream) {
        log_failure("the default microphone would not open", "OpenError");
        fail(MIC_NOT_OPENED_NOTICE);
        return;
    }

    // The connection handshake happens while the person speaks.
    try {
        workers::start("dictation-warm", [config = options_.config] {
            try {
                dictation::warm_for_recording(config);
            } catch (...) {
            }
        });
    } catch (...) {
    }

    const RecordingLimits limits = recording_limits(options_.silence_secs, options_.no_speech_secs, options_.max_secs,
                                                    cap.rate, cap.block, backend_name() != "local");
    bool partials_wanted = options_.emit_partials;
    if (partials_wanted) {
        static const QMetaMethod partial_signal = QMetaMethod::fromSignal(&SpeechWorker::partial_text);
        partials_wanted = isSignalConnected(partial_signal);
    }
    double last_partial = clock_now();
    CaptureHooks hooks;
    hooks.stop_asked = [this] { return !running_.load(); };
    hooks.level = [this](double level) { emit level_update(level); };
    if (partials_wanted)
        hooks.block_read = [this, &last_partial, rate = cap.rate](const std::vector<Samples>& so_far) {
            if (clock_now() - last_partial < PARTIAL_INTERVAL_SEC) return;
            bool idle = false;
            {
                std::lock_guard lock(partials_->mu);
                idle = !partials_->running;
            }
            if (idle) {
                last_partial = clock_now();
                start_partial(so_far, rate);
            }
        };

    Capture recording;
    try {
        recording = capture_speech(*cap.stream, cap.block, limits, hooks);
    } catch (const os::AudioReadError&) {
        cap.stream->close();
        log_failure("the microphone stopped while the room level was being read", "AudioReadError");
        fail(MIC_STOPPED_NOTICE);
        return;
    }

    cap.stream->close();
    {
        std::unique_lock lock(partials_->mu);
        partials_->cv.wait_for(lock, std::chrono::duration<double>(PARTIAL_WAIT_SEC),
                               [&] { return !partials_->running; });
        // A pass still running now says nothing more.
        partials_->closed = true;
    }

    if (cancelled_) return;
    const Conditioned ready = condition_recording(std::move(recording), auto_gain_on(options_.config),
                                                  [this] { emit transcribing_started(); });
    if (ready.notice) {
        fail(ready.notice);
        return;
    }

    const std::optional<std::string> text = transcribe_final(ready.audio);
    if (cancelled_ || !text) return;
    const std::string words = trim(*text);
    if (!words.empty()) emit text_ready(QString::fromStdString(words));
    else fail(UNCLEAR_NOTICE);
}

std::optional<std::string> SpeechWorker::transcribe_final(const Samples& audio) {
    local_error_.store(false);
    std::optional<std::string> text;
    if (backend_name() != "local") text = transcribe_cloud(audio);
    if (cancelled_) return std::nullopt;
    if (!text) text = transcribe_local(audio);
    if (cancelled_) return std::nullopt;
    if (!text) {
        const bool fully_local = privacy::is_fully_local(options_.config);
        log::infof("Dictation stopped: no transcript from %s",
                   fully_local ? "the local model, and fully local mode keeps the audio on this computer"
                               : "the cloud transcriber or the local model");
        if (!local_error_) fail(fully_local ? privacy::FULLY_LOCAL_DICTATION_NOTICE : DICTATION_FAILED_NOTICE);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> SpeechWorker::transcribe_cloud(const Samples& audio) {
    return cloud_words(audio, options_.config, options_.services, [this] { return cancelled_.load(); });
}

std::optional<std::string> SpeechWorker::transcribe_local(const Samples& audio) {
    try {
        if (!local_engine_available()) return std::nullopt;
        std::shared_ptr<SpeechModel> model = get_whisper_model(options_.config);
        if (!model) return std::nullopt;
        return local_words(*model, audio, vocab_prompt(options_.services.dictionary, options_.config), 5,
                           [this] { return cancelled_.load(); });
    } catch (...) {
        if (cancelled_) return std::nullopt;
        local_error_.store(true);
        log_failure("the offline transcriber failed", "exception");
        fail(LOCAL_TRANSCRIBE_FAILED_NOTICE);
        return std::nullopt;
    }
}

void SpeechWorker::start_partial(const std::vector<Samples>& blocks, int rate) {
    {
        std::lock_guard lock(partials_->mu);
        partials_->running = true;
    }
    auto state = partials_;
    const ConfigManager* config = options_.config;
    const DictationDictionary* dictionary = options_.services.dictionary;
    auto done = [state] {
        {
            std::lock_guard lock(state->mu);
            state->running = false;
        }
        state->cv.notify_all();
    };
    try {
        workers::start("dictation-part", [state, blocks, rate, config, dictionary, done] {
            try {
                const Samples audio = resample_to_16k(joined_blocks(blocks), rate);
                // Partials never load or fetch a model: only one already in memory serves.
                if (static_cast<int>(audio.size()) >= kMinSamples && local_engine_available() &&
                    local_model_is_loaded(config)) {
                    if (auto model = get_whisper_model(config)) {
                        const std::optional<std::string> text =
                            local_words(*model, audio, vocab_prompt(dictionary, config), 1);
                        if (text && !text->empty()) {
                            std::lock_guard lock(state->mu);
                            if (!state->closed && state->worker)
                                emit state->worker->partial_text(QString::fromStdString(*text));
                        }
                    }
                }
            } catch (...) {
                log::info("partial transcribe error: exception");
            }
            done();
        });
    } catch (...) {
        done();
    }
}

}  // namespace orvane::dictation
