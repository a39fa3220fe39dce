// The local speech engine behind a small seam: an engine loads a model by
// name and turns 16 kHz mono audio into segments of text.  Engines come
// from a plug-in loaded at run time (speech_plugin.h) or, in tests, from
// code; without one the program has "no local engine", and every local
// step answers nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orvane::dictation {

struct Segment {
    std::string text;
};

struct DecodeOptions {
    int beam_size = 5;  // 1 for the quick partial passes
    bool vad_filter = false;
    std::string language = "en";
    std::string initial_prompt;
    bool condition_on_previous_text = false;
    double temperature = 0.0;
};

// A loaded model; one may be used from several threads one call at a time.
class SpeechModel {
public:
    virtual ~SpeechModel() = default;
    // Samples are reals in -1..1 at 16 kHz.  Throws std::runtime_error when
    // the decode fails.
    virtual std::vector<Segment> transcribe(const std::vector<float>& samples, const DecodeOptions& options) = 0;
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Whether the engine can run on this machine at all.
    virtual bool available() = 0;
    // Whether models come from the model hub's cache by name; an engine that
    // answers false brings its own model and ignores the name.
    virtual bool uses_hub_models() = 0;
    // Loads a model on the CPU (`model_dir`: the hub snapshot folder holding
    // it, empty for an engine with its own).  Throws std::runtime_error when
    // the model cannot be loaded.
    virtual std::shared_ptr<SpeechModel> load(const std::string& name, const std::string& model_dir, int threads,
                                              bool int8) = 0;
    // What the engine is and, for one with its own model, which model, in
    // a few words ("pocketsphinx, its US English model"); empty when it
    // does not say.
    virtual std::string describe() { return {}; }
};

// The engine in use (nullptr: no local engine).  Start-up installs the
// plug-in's engine once; tests install their own.
void set_speech_engine(std::shared_ptr<SpeechEngine> engine);
std::shared_ptr<SpeechEngine> speech_engine();
// An installed engine that says it can run.
bool local_engine_available();

}  // namespace orvane::dictation
