// The dictation bench: it says a known sentence to itself, feeds the clip
// with a stretch of silence through the stages a dictation goes through
// (the voice activity, the conditioning, the local and the cloud
// transcriber, the dictionary, the clean-up rule and the way the words get
// in), times each stage run by run, and compares the words heard with the
// words said.  It reads none of the person's dictations and writes nothing:
// the clip lives in memory, the dictionary is an empty one of its own, the
// configuration is a copy, and the typing is a dry run.  The cloud is asked
// once at most, on the first run, and only when a cloud transcriber is set
// up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dictation/backend_access.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::tools::dictation_bench {

inline constexpr char kSentence[] = "the meeting starts at nine in the morning";
inline constexpr int kDefaultRuns = 2;
inline constexpr double kDefaultSilenceSecs = 1.0;
// Before the sentence, the quiet the recorder reads the room's level from.
inline constexpr double kLeadSilenceSecs = 0.5;

// The models the bench tries by default, the recommended one first.  An
// engine that brings its own model ignores the names.
const std::vector<std::string>& default_models();

// A spoken clip: mono 16-bit samples at `rate`.
struct Clip {
    std::vector<std::int16_t> samples;
    int rate = 0;
};

// The sentence spoken by espeak-ng's library, straight into memory (no
// sound device is opened, no file written).  Throws std::runtime_error when
// this build has no espeak-ng or it fails.  espeak-ng keeps one voice per
// process: one call at a time.
Clip speak_with_espeak(const std::string& sentence);

struct BenchOptions {
    int runs = kDefaultRuns;
    double silence_secs = kDefaultSilenceSecs;
    std::vector<std::string> models;  // empty: default_models()
    const ConfigManager* config = nullptr;
    dictation::TokenSource token;  // none: nobody signed in, no cloud stage
    std::string sentence = kSentence;
    std::function<Clip(const std::string& sentence)> speak = speak_with_espeak;
};

// One stage: its milliseconds run by run (nothing for a run it did not
// take part in) and a note ("skipped: ...", "typed", ...).
struct StageTimes {
    std::string name;
    std::vector<std::optional<double>> ms;
    std::string note;
};

// What one transcriber heard, run by run.
struct Heard {
    std::string by;  // "local (small.en)", "cloud"
    std::vector<std::optional<std::string>> words;
};

struct BenchResult {
    int runs = 0;
    double silence_secs = 0;
    std::string said;
    double speak_ms = 0;       // saying the sentence, once
    double clip_secs = 0;      // the clip fed, with its silence
    std::string engine;        // the local engine and its model, in words
    std::vector<std::string> models;
    std::vector<StageTimes> stages;
    std::vector<Heard> heard;
    std::string cloud;         // "asked once" or why it was skipped
    std::vector<std::string> notices;  // what a person would have been told instead of words
};

// Runs the bench.  Throws std::runtime_error when the clip cannot be made.
BenchResult run_bench(const BenchOptions& options);

// The report: the stages in a table of milliseconds per run, the words
// heard against the words said, the engine and model used.
std::string report(const BenchResult& result);

// Word errors of `heard` against `said` (substitutions, deletions and
// insertions of the words, case and punctuation aside), and the number of
// words said.
struct WordErrors {
    int errors = 0;
    int words = 0;
};
WordErrors word_errors(const std::string& said, const std::string& heard);

}  // namespace orvane::tools::dictation_bench
