// The path every recording takes, one stage at a time: the voice activity
// that decides where the speech ends, the conditioning that makes it ready
// for a transcriber, and the two transcribers.  The speech worker runs the
// stages in order for each recording; the developer's dictation bench runs
// the very same stages over a clip it made itself and times each one.
// Blocking, for the thread that records; nothing here touches a widget.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dictation/audio_conditioning.h"
#include "dictation/speech_services.h"

namespace orvane {
class ConfigManager;
class DictationDictionary;
}  // namespace orvane
namespace orvane::os {
class AudioStream;
}

namespace orvane::dictation {

class SpeechModel;

// The room's level is read from this much of the stream before the
// recording starts; a block is speech from 1.7 times the room's level, and
// never below kSpeechFloor.
inline constexpr double CALIBRATION_SECS = 0.4;
inline constexpr double kSpeechFloor = 30.0;
// A recording without any block heard as speech whose peak stays under
// this holds no speech.
inline constexpr int kNoSpeechPeak = 600;

inline constexpr char MIC_STOPPED_NOTICE[] =
    "The microphone stopped responding. Try again, or pick a different one in Settings, Voice input.";
inline constexpr char NO_AUDIO_NOTICE[] = "No audio came through. Try again.";
inline constexpr char TOO_SHORT_NOTICE[] = "That was too short to make out. Speak for about a second.";
inline constexpr char NO_SPEECH_NOTICE[] = "NO_SPEECH: Didn't catch any speech. Try again.";
inline constexpr char TOO_QUIET_NOTICE[] =
    "NO_SPEECH: Too quiet. Turn up your mic level in Windows Sound settings, or move a little closer.";

struct RecordingLimits {
    int silence_blocks = 0;    // after speech, this many quiet blocks end it
    int max_blocks = 0;        // the longest recording
    int no_speech_blocks = 0;  // without any speech, this many end it
};
// In blocks of the stream.  When the cloud is asked first the recording
// also ends where its conditioned audio would reach the upload cap (about
// 163 s), so a long dictation is never refused as too large.
RecordingLimits recording_limits(double silence_secs, double no_speech_secs, double max_secs, int rate, int block,
                                 bool cloud_first);

// What the voice activity kept of a stream.
struct Capture {
    std::vector<Samples> blocks;  // the recording at `rate`, in order
    int rate = 0;
    bool speech_seen = false;
    bool read_failed = false;  // the stream stopped part way; what came is kept
};

// The blocks one after the other.
Samples joined_blocks(const std::vector<Samples>& blocks);

struct CaptureHooks {
    // True once stop (or cancel) was asked; none: never.
    std::function<bool()> stop_asked;
    // Each block's level, 0 to 1.
    std::function<void(double level)> level;
    // After each block, with the recording so far (the partial passes).
    std::function<void(const std::vector<Samples>& so_far)> block_read;
};

// Reads the room's level from blocks that are not part of the recording,
// then records until the speaker has been quiet for the limits' silence, no
// speech came within its no-speech time, the longest recording is reached,
// stop is asked or the stream fails.  The stream is left open.  Throws
// os::AudioReadError when the room's level could not be read.
Capture capture_speech(os::AudioStream& stream, int block, const RecordingLimits& limits,
                       const CaptureHooks& hooks = {});

// A recording made ready for a transcriber, or the sentence the person is
// told instead.
struct Conditioned {
    Samples audio;                 // 16 kHz, trimmed, raised, with silence at both ends
    const char* notice = nullptr;  // set: there is nothing to transcribe
};
// `speech_heard` runs once the recording is known to hold speech, before
// the slower steps (the pill then says it is writing up).
Conditioned condition_recording(Capture capture, bool auto_gain, const std::function<void()>& speech_heard = {});

// The `voice_auto_gain` setting (on without a configuration).
bool auto_gain_on(const ConfigManager* config);

// The cloud transcriber's words for conditioned audio: the text (empty when
// it was a phrase models invent from silence), or nothing when there is no
// configuration, the connection would not open moments ago, the request
// failed (noted for the fallback notice, which goes to `services.notices`)
// or `cancelled` answered true while it waited.
std::optional<std::string> cloud_words(const Samples& audio, const ConfigManager* config,
                                       const SpeechServices& services, const std::function<bool()>& cancelled = {});

// A loaded local model's words for conditioned audio: the text (empty when
// only fillers or an invented phrase were heard), or nothing when
// `cancelled` answered true.  Throws what the engine throws.
std::optional<std::string> local_words(SpeechModel& model, const Samples& audio, const std::string& prompt,
                                       int beam_size = 5, const std::function<bool()>& cancelled = {});

}  // namespace orvane::dictation
