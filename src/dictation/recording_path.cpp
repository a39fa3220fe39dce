#include "dictation/recording_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/net_state.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "dictation/backend_access.h"
#include "dictation/cloud_fallback.h"
#include "dictation/speech_engine.h"
#include "dictation/speech_text.h"
#include "dictation/transcribe_client.h"
#include "oslayer/audio_input.h"

namespace orvane::dictation {

namespace {

std::string secs1(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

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

bool asked(const std::function<bool()>& f) { return f && f(); }

}  // namespace

Samples joined_blocks(const std::vector<Samples>& blocks) {
    std::size_t n = 0;
    for (const Samples& b : blocks) n += b.size();
    Samples out;
    out.reserve(n);
    for (const Samples& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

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

Capture capture_speech(os::AudioStream& stream, int block_frames, const RecordingLimits& limits,
                       const CaptureHooks& hooks) {
    Capture cap;
    cap.rate = stream.rate();
    // The room's level, from blocks that are not part of the recording.
    std::vector<double> room;
    const int calibration_blocks = std::max(1, static_cast<int>(CALIBRATION_SECS * cap.rate / block_frames));
    Samples block;
    for (int i = 0; i < calibration_blocks; ++i) {
        stream.read(block, block_frames);
        room.push_back(rms_of(block.data(), block.size()));
    }
    std::sort(room.begin(), room.end());
    const std::size_t mid = room.size() / 2;
    const double room_level = room.size() % 2 ? room[mid] : (room[mid - 1] + room[mid]) / 2.0;
    const double threshold = std::max(room_level * 1.7, kSpeechFloor);
    const double level_scale = std::max(threshold * 1.5, 1.0);

    int silence = 0;
    int blocks = 0;
    while (blocks < limits.max_blocks) {
        if (asked(hooks.stop_asked)) break;
        try {
            stream.read(block, block_frames);
        } catch (const os::AudioReadError&) {
            // What was said so far is still written up.
            log::warningf("Voice input: %s (%s)", "the microphone stopped while recording", "AudioReadError");
            cap.read_failed = true;
            break;
        }
        cap.blocks.push_back(block);
        ++blocks;
        const double rms = rms_of(block.data(), block.size());
        if (hooks.level) hooks.level(std::min(rms / level_scale, 1.0));
        if (hooks.block_read) hooks.block_read(cap.blocks);
        if (rms >= threshold) {
            cap.speech_seen = true;
            silence = 0;
        } else if (cap.speech_seen) {
            if (++silence >= limits.silence_blocks) break;
        } else if (blocks >= limits.no_speech_blocks) {
            break;
        }
    }
    return cap;
}

Conditioned condition_recording(Capture capture, bool auto_gain, const std::function<void()>& speech_heard) {
    Conditioned out;
    if (capture.blocks.empty()) {
        out.notice = capture.read_failed ? MIC_STOPPED_NOTICE : NO_AUDIO_NOTICE;
        return out;
    }
    Samples audio = resample_to_16k(joined_blocks(capture.blocks), capture.rate);
    capture.blocks.clear();
    if (static_cast<int>(audio.size()) < kMinSamples) {
        out.notice = TOO_SHORT_NOTICE;
        return out;
    }
    const Level raw = level_of(audio);
    if (!capture.speech_seen && raw.peak < kNoSpeechPeak) {
        out.notice = NO_SPEECH_NOTICE;
        return out;
    }
    if (speech_heard) speech_heard();

    const std::size_t before = audio.size();
    audio = trim_silence(audio);
    if (audio.size() < before)
        log::infof("Trimmed silence: %.1fs -> %.1fs", secs1(static_cast<double>(before) / TARGET_RATE),
                   secs1(static_cast<double>(audio.size()) / TARGET_RATE));
    Gained g = apply_auto_gain(std::move(audio), auto_gain);
    const bool quiet = auto_gain ? (g.level.peak < 6000 || g.level.rms < 250.0)
                                 : (g.level.peak < 8000 || g.level.rms < 350.0);
    if (quiet) {
        out.notice = TOO_QUIET_NOTICE;
        return out;
    }
    out.audio = pad_edges(g.audio);
    return out;
}

bool auto_gain_on(const ConfigManager* config) {
    if (!config) return true;
    try {
        return settings::voice_auto_gain.get(*config);
    } catch (...) {
        return true;
    }
}

std::optional<std::string> cloud_words(const Samples& audio, const ConfigManager* config,
                                       const SpeechServices& services, const std::function<bool()>& cancelled) {
    if (!config) return std::nullopt;
    const std::string base = cloud_backend_url(config);
    const std::string token = access_token(services.token);
    const Level level = level_of(audio);
    const double seconds = static_cast<double>(audio.size()) / TARGET_RATE;
    log::infof("Cloud transcribe: url=%s token_set=%s samples=%d peak=%d (~%.1fs)", base,
               token.empty() ? "False" : "True", audio.size(), level.peak, secs1(seconds));
    if (recent_warm_failed(base)) {
        log::info(
            "Cloud transcribe skipped: the connection would not open while you were speaking - going local.");
        try {
            note_cloud_transcribe_failed(kNetworkCode, 0, "the connection would not open", config, services.notices);
        } catch (...) {
            log::info("Cloud fallback notice skipped: exception");
        }
        return std::nullopt;
    }
    const double started = monotonic_now();
    const TranscribeResult r = transcribe_audio_cloud(base, token, audio, "en",
                                                      vocab_prompt(services.dictionary, config),
                                                      suggested_timeout(seconds));
    const double took = monotonic_now() - started;
    try {
        ai::net_state::note_result(r.ok, r.error_message);
    } catch (...) {
    }
    if (asked(cancelled)) {
        log::infof("Cloud transcribe: cancelled while waiting (%.1fs); the answer is dropped.", secs1(took));
        return std::nullopt;
    }
    if (!r.ok) {
        log::warningf("Cloud transcribe FAILED (%s, http=%d): %s - falling back to local.", r.error_code,
                      r.http_status, r.error_message.substr(0, 200));
        try {
            note_cloud_transcribe_failed(r.error_code, r.http_status, r.error_message, config, services.notices);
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

std::optional<std::string> local_words(SpeechModel& model, const Samples& audio, const std::string& prompt,
                                       int beam_size, const std::function<bool()>& cancelled) {
    DecodeOptions o;
    o.beam_size = beam_size;
    o.initial_prompt = prompt;
    const std::vector<Segment> segments = model.transcribe(model_input(audio), o);
    std::string text;
    for (const Segment& s : segments) {
        if (asked(cancelled)) return std::nullopt;
        const std::string piece = trim(s.text);
        if (piece.empty()) continue;
        if (!text.empty()) text += ' ';
        text += piece;
    }
    text = remove_fillers(trim(text));
    if (!text.empty() && is_hallucination(text)) return std::string();
    return text;
}

}  // namespace orvane::dictation
