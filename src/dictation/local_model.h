// The local speech model: the catalogue, where the model hub keeps a
// downloaded model, and the one loaded model per name that every recording
// and partial pass shares.  Loading never downloads: a model that is not in
// the cache gives no model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dictation/speech_engine.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::dictation {

struct WhisperModelInfo {
    const char* name;
    const char* label;
    int size_mb;
};

inline constexpr WhisperModelInfo WHISPER_MODELS[] = {
    {"tiny.en", "Tiny - about half a second, 74 MB, mishears more", 74},
    {"base.en", "Base - about a second, 141 MB, still mishears", 141},
    {"small.en", "Small - about three seconds, 464 MB, recommended", 464},
    {"medium.en", "Medium - about ten seconds, 1.4 GB, most accurate", 1460},
};
inline constexpr char DEFAULT_WHISPER_MODEL[] = "small.en";

// `voice_whisper_model` trimmed; the default when empty or with no configuration.
std::string resolve_whisper_model_name(const ConfigManager* config);

// Half the logical processors, at least 2 and at most 8 (4 processors
// assumed when the count cannot be read).
int decode_threads();
int decode_threads_for(int logical_processors);

// The model hub's cache folder: HF_HUB_CACHE, else HF_HOME/hub, else
// XDG_CACHE_HOME/huggingface/hub, else ~/.cache/huggingface/hub.
std::string hub_cache_dir();
// The snapshot folder of the model's repository that holds model.bin, or
// empty when the model is not (completely) downloaded.
std::string model_snapshot_dir(const std::string& name);
bool model_is_downloaded(const std::string& name);

// The configured model, loaded on first use (under the model lock, so
// concurrent first uses wait for one load).  Nothing when there is no local
// engine or the model is not downloaded; throws std::runtime_error when the
// engine fails to load it.
std::shared_ptr<SpeechModel> get_whisper_model(const ConfigManager* config);
std::shared_ptr<SpeechModel> get_model(const std::string& name);
// Loads the configured model now; never fails.
void prewarm_whisper(const ConfigManager* config);
// The same for a model named beforehand (a start-up thread that must not
// read the configuration late).
void prewarm_model(const std::string& name);
// Whether the configured model is in memory (waits for a load in progress).
bool local_model_is_loaded(const ConfigManager* config);
// Forgets every loaded model (tests, and a changed engine).
void clear_model_cache();

}  // namespace orvane::dictation
