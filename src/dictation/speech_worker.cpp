#include "dictation/speech_worker.h"

#include <QMetaMethod>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "ai/net_state.h"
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

std::string secs1(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// The technical half of a failure the person was told about in words:
// the step and the failure's kind, never its message.
void log_failure(const char* step, const char* kind) { log::warningf("Voice input: %s (%s)", step, kind); }

const char* const kFillers[] = {"[BLANK_AUDIO]", "[silence]", "[Music]", "(silence)", "[ Silence ]", "[no audio]"};

std::string remove_fillers(std::string text) {
    for (const char* f : kFillers) {
        const std::string marker = f;
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
            text.erase(at, marker.size());
        text = trim(text);
    }
    return text;
}

// The local model's input: reals in -1..1, quiet audio raised toward 0.7
// (at most 8 times).
std::vector<float> model_input(const Samples& audio) {
    std::vector<float> x(audio.size());
    float peak = 0.0f;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        x[i] = static_cast<float>(audio[i]) / 32768.0f;
        peak = std::max(peak, std::abs(x[i]));
    }
    if (peak > 0.005f) {
        const float gain = std::min(0.7f / peak, 8.0f);
        if (gain > 1.05f)
            for (float& v : x) v = std::clamp(v * gain, -1.0f, 1.0f);
    }
    return x;
}

Samples joined(const std::vector<Samples>& blocks) {
    std::size_t n = 0;
    for (const Samples& b : blocks) n += b.size();
    Samples out;
    out.reserve(n);
    for (const Samples& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

int word_count(const std::string& text) {
    int words = 0;
    bool in_word = false;
    for (unsigned char c : text) {
        const bool space = std::isspace(c) != 0;
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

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

RecordingLimits recording_limits(double silence_secs, double no_speech_secs, double max_secs, int rate, int block,
                                 bool cloud_first) {
    RecordingLimits l;
    const double per_block = static_cast<double>(rate) / block;
    l.silence_blocks = static_cast<int>(silence_secs * per_block);
    l.max_blocks = static_cast<int>(max_secs * per_block);
    l.no_speech_blocks = static_cast<int>(no_speech_secs * per_block);
    if (cloud_first) {
        // The WAV header and the edge silence come on top of the recording.
        const double cap_secs =
            static_cast<double>((MAX_UPLOAD_BYTES - 44) / 2 - 2 * kEdgeSilence) / TARGET_RATE;
        l.max_blocks = std::min(l.max_blocks, static_cast<int>(cap_secs * per_block));
    }
    return l;
}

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

    // The room's level, from blocks that are not part of the recording.
    std::vector<double> room;
    const int calibration_blocks = std::max(1, static_cast<int>(CALIBRATION_SECS * cap.rate / cap.block));
    Samples block;
    try {
        for (int i = 0; i < calibration_blocks; ++i) {
            cap.stream->read(block, cap.block);
            room.push_back(rms_of(block.data(), block.size()));
        }
    } catch (const os::AudioReadError&) {
        cap.stream->close();
        log_failure("the microphone stopped while the room level was being read", "AudioReadError");
        fail(MIC_STOPPED_NOTICE);
        return;
    }
    std::sort(room.begin(), room.end());
    const std::size_t mid = room.size() / 2;
    const double room_level = room.size() % 2 ? room[mid] : (room[mid - 1] + room[mid]) / 2.0;
    const double threshold = std::max(room_level * 1.7, kSpeechFloor);
    const RecordingLimits limits = recording_limits(options_.silence_secs, options_.no_speech_secs, options_.max_secs,
                                                    cap.rate, cap.block, backend_name() != "local");

    bool partials_wanted = options_.emit_partials;
    if (partials_wanted) {
        static const QMetaMethod partial_signal = QMetaMethod::fromSignal(&SpeechWorker::partial_text);
        partials_wanted = isSignalConnected(partial_signal);
    }
    double last_partial = clock_now();

    std::vector<Samples> recording;
    bool speech_seen = false;
    bool read_failed = false;
    int silence = 0;
    int blocks = 0;
    const double level_scale = std::max(threshold * 1.5, 1.0);
    while (blocks < limits.max_blocks) {
        if (!running_) break;
        try {
            cap.stream->read(block, cap.block);
        } catch (const os::AudioReadError&) {
            // What was said so far is still written up.
            log_failure("the microphone stopped while recording", "AudioReadError");
            read_failed = true;
            break;
        }
        recording.push_back(block);
        ++blocks;
        const double rms = rms_of(block.data(), block.size());
        emit level_update(std::min(rms / level_scale, 1.0));
        if (partials_wanted && clock_now() - last_partial >= PARTIAL_INTERVAL_SEC) {
            bool idle = false;
            {
                std::lock_guard lock(partials_->mu);
                idle = !partials_->running;
            }
            if (idle) {
                last_partial = clock_now();
                start_partial(recording, cap.rate);
            }
        }
        if (rms >= threshold) {
            speech_seen = true;
            silence = 0;
        } else if (speech_seen) {
            if (++silence >= limits.silence_blocks) break;
        } else if (blocks >= limits.no_speech_blocks) {
            break;
        }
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
    if (recording.empty()) {
        if (read_failed) fail(MIC_STOPPED_NOTICE);
        else fail(NO_AUDIO_NOTICE);
        return;
    }
    Samples audio = resample_to_16k(joined(recording), cap.rate);
    recording.clear();
    if (static_cast<int>(audio.size()) < kMinSamples) {
        fail(TOO_SHORT_NOTICE);
        return;
    }
    const Level raw = level_of(audio);
    if (!speech_seen && raw.peak < kNoSpeechPeak) {
        fail(NO_SPEECH_NOTICE);
        return;
    }
    emit transcribing_started();

    const std::size_t before = audio.size();
    audio = trim_silence(audio);
    if (audio.size() < before)
        log::infof("Trimmed silence: %.1fs -> %.1fs", secs1(static_cast<double>(before) / TARGET_RATE),
                   secs1(static_cast<double>(audio.size()) / TARGET_RATE));
    bool auto_gain = true;
    if (options_.config) {
        try {
            auto_gain = settings::voice_auto_gain.get(*options_.config);
        } catch (...) {
            auto_gain = true;
        }
    }
    Gained g = apply_auto_gain(std::move(audio), auto_gain);
    const bool quiet = auto_gain ? (g.level.peak < 6000 || g.level.rms < 250.0)
                                 : (g.level.peak < 8000 || g.level.rms < 350.0);
    if (quiet) {
        fail(TOO_QUIET_NOTICE);
        return;
    }
    const Samples ready = pad_edges(g.audio);
    g.audio.clear();

    const std::optional<std::string> text = transcribe_final(ready);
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
    const ConfigManager* config = options_.config;
    if (!config) return std::nullopt;
    const std::string base = cloud_backend_url();
    const std::string token = access_token(options_.services.token);
    const Level level = level_of(audio);
    const double seconds = static_cast<double>(audio.size()) / TARGET_RATE;
    log::infof("Cloud transcribe: url=%s token_set=%s samples=%d peak=%d (~%.1fs)", base,
               token.empty() ? "False" : "True", audio.size(), level.peak, secs1(seconds));
    if (recent_warm_failed(base)) {
        log::info(
            "Cloud transcribe skipped: the connection would not open while you were speaking - going local.");
        try {
            note_cloud_transcribe_failed(kNetworkCode, 0, "the connection would not open", config,
                                         options_.services.notices);
        } catch (...) {
            log::info("Cloud fallback notice skipped: exception");
        }
        return std::nullopt;
    }
    const double started = monotonic_now();
    const TranscribeResult r =
        transcribe_audio_cloud(base, token, audio, "en", vocab_prompt(options_.services.dictionary, config),
                               suggested_timeout(seconds));
    const double took = monotonic_now() - started;
    try {
        ai::net_state::note_result(r.ok, r.error_message);
    } catch (...) {
    }
    if (cancelled_) {
        log::infof("Cloud transcribe: cancelled while waiting (%.1fs); the answer is dropped.", secs1(took));
        return std::nullopt;
    }
    if (!r.ok) {
        log::warningf("Cloud transcribe FAILED (%s, http=%d): %s - falling back to local.", r.error_code,
                      r.http_status, r.error_message.substr(0, 200));
        try {
            note_cloud_transcribe_failed(r.error_code, r.http_status, r.error_message, config,
                                         options_.services.notices);
        } catch (...) {
            log::info("Cloud fallback notice skipped: exception");
        }
        return std::nullopt;
    }
    note_cloud_transcribe_ok();
    const std::string text = trim(r.text);
    log::infof("Cloud transcribe OK (http=%d): chars=%d words=%d in %.1fs", r.http_status, text.size(),
               word_count(text), secs1(took));
    if (!text.empty() && is_hallucination(text)) {
        log::info("Cloud transcribe: filtered as hallucination, returning empty.");
        return std::string();
    }
    return text;
}

std::optional<std::string> SpeechWorker::transcribe_local(const Samples& audio) {
    try {
        if (!local_engine_available()) return std::nullopt;
        std::shared_ptr<SpeechModel> model = get_whisper_model(options_.config);
        if (!model) return std::nullopt;
        DecodeOptions o;
        o.beam_size = 5;
        o.initial_prompt = vocab_prompt(options_.services.dictionary, options_.config);
        const std::vector<Segment> segments = model->transcribe(model_input(audio), o);
        std::string text;
        for (const Segment& s : segments) {
            if (cancelled_) return std::nullopt;
            const std::string piece = trim(s.text);
            if (piece.empty()) continue;
            if (!text.empty()) text += ' ';
            text += piece;
        }
        text = remove_fillers(trim(text));
        if (!text.empty() && is_hallucination(text)) return std::string();
        return text;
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
                const Samples audio = resample_to_16k(joined(blocks), rate);
                // Partials never load or fetch a model: only one already in memory serves.
                if (static_cast<int>(audio.size()) >= kMinSamples && local_engine_available() &&
                    local_model_is_loaded(config)) {
                    if (auto model = get_whisper_model(config)) {
                        DecodeOptions o;
                        o.beam_size = 1;
                        o.initial_prompt = vocab_prompt(dictionary, config);
                        std::string text;
                        for (const Segment& s : model->transcribe(model_input(audio), o)) {
                            const std::string piece = trim(s.text);
                            if (piece.empty()) continue;
                            if (!text.empty()) text += ' ';
                            text += piece;
                        }
                        text = remove_fillers(trim(text));
                        if (!text.empty() && !is_hallucination(text)) {
                            std::lock_guard lock(state->mu);
                            if (!state->closed && state->worker)
                                emit state->worker->partial_text(QString::fromStdString(text));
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
