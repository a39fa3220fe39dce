// One recording, turned into text, on a thread of its own.  Every voice
// feature makes a worker per recording, connects its signals, starts it,
// and may stop it early (what was said is written up) or cancel it
// (nothing more is emitted).  The worker opens the microphone at a rate it
// accepts, reads the room's noise level, records until the speaker falls
// silent, conditions the audio and asks the cloud transcriber and then the
// local model for the words, as the privacy mode and the voice backend
// allow.  It ends with exactly one `text_ready` or `error_occurred`, or
// with nothing when cancelled, and the microphone is always closed.
//
// The owner keeps the worker object until its thread has ended
// (`finished`); destroying a running thread is fatal.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dictation/audio_conditioning.h"
#include "dictation/recording_path.h"
#include "dictation/speech_services.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::dictation {

inline constexpr int CHUNK_MS = 64;
inline constexpr int FALLBACK_RATES[] = {16000, 48000, 44100, 32000, 22050};
inline constexpr double SILENCE_SECS = 1.0;
inline constexpr double NO_SPEECH_SECS = 8.0;
inline constexpr double MAX_SECONDS = 20.0;
inline constexpr double PARTIAL_INTERVAL_SEC = 1.5;
inline constexpr double PARTIAL_WAIT_SEC = 1.0;

inline constexpr char MIC_SUPPORT_MISSING_NOTICE[] =
    "Orvane's microphone support is missing from this install. Reinstalling Orvane puts it back.";
inline constexpr char MIC_NOT_OPENED_NOTICE[] =
    "Couldn't open the microphone. Check it is plugged in and that no other app is holding it, or pick a "
    "different one in Settings, Voice input.";
inline constexpr char UNCLEAR_NOTICE[] = "NO_SPEECH: Couldn't make that out. Try again.";
inline constexpr char LOCAL_TRANSCRIBE_FAILED_NOTICE[] =
    "The offline transcriber couldn't read that one. Try again, or pick a smaller Offline model in Settings, "
    "Voice input.";
inline constexpr char DICTATION_FAILED_NOTICE[] =
    "Couldn't turn that into text just now. Check your connection, then try again.";
// Sentences that begin with this are soft misses; surfaces strip it.
inline constexpr char kSoftMissMarker[] = "NO_SPEECH:";

struct SpeechOptions {
    std::optional<int> device_index;          // nothing: the system's default input
    const ConfigManager* config = nullptr;    // nothing: no cloud step, auto gain on
    double silence_secs = 0.0;                // 0: SILENCE_SECS
    double no_speech_secs = 0.0;              // 0: NO_SPEECH_SECS
    double max_secs = 0.0;                    // 0: MAX_SECONDS
    bool emit_partials = true;
    // The words stay on this computer when they can: with a local model
    // already in memory, it transcribes and the cloud is not asked (a
    // dictation into a window that looked private).
    bool local_first = false;
    // The monotonic clock the partial passes are spaced by (tests).
    std::function<double()> clock;
    // The dictionary's hint and the account's token for this recording.
    SpeechServices services;
};

// The capture rate's block: 64 ms, at least 256 samples.
int block_size_for(int rate);

// "cloud" or "local": which transcriber a recording tries first.
std::string backend_name(const ConfigManager* config);
// What the cloud warm-up did, in a few words (also run on its own thread
// beside each recording).
std::string warm_for_recording(const ConfigManager* config);

class SpeechWorker : public QThread {
    Q_OBJECT
public:
    explicit SpeechWorker(SpeechOptions options = {}, QObject* parent = nullptr);
    ~SpeechWorker() override;

    // Only set flags: callable from any thread at any time.
    Q_INVOKABLE void stop_recording();
    Q_INVOKABLE void cancel();
    bool cancelled() const { return cancelled_.load(); }
    // Stop (or cancel) was asked for.
    bool stop_requested() const { return !running_.load(); }

    std::string backend_name() const;
    std::string cloud_backend_url() const;
    std::string warm_for_recording() const;

    // The words of conditioned 16 kHz audio: the text (maybe empty: a
    // hallucination filtered), or nothing when the person was told why or
    // the worker was cancelled.
    std::optional<std::string> transcribe_final(const Samples& audio);

signals:
    void level_update(double level);
    void partial_text(const QString& text);
    void transcribing_started();
    void text_ready(const QString& text);
    void error_occurred(const QString& message);

protected:
    void run() override;

private:
    struct Partials;

    void fail(const char* sentence) { emit error_occurred(QString::fromUtf8(sentence)); }
    void record();
    std::optional<std::string> transcribe_cloud(const Samples& audio);
    std::optional<std::string> transcribe_local(const Samples& audio);
    double clock_now() const;
    void start_partial(const std::vector<Samples>& blocks, int rate);

    SpeechOptions options_;
    std::atomic<bool> running_{true};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> local_error_{false};
    std::shared_ptr<Partials> partials_;
};

}  // namespace orvane::dictation
