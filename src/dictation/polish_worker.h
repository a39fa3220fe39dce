// The AI clean-up of a finished transcript, on its own thread: `done`
// comes exactly once, with the cleaned text, or with the transcript
// unchanged when the engine fails or answers nothing.  Dictionary slot
// tokens pass through as written (the engine's promise).
#pragma once

#include <memory>
#include <string>

#include "ai/one_shot_worker.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {
class CaptureEngine;
}

namespace orvane {
struct Substitution;
}

namespace orvane::dictation {

// Whether a transcript, after the dictionary, goes to the AI clean-up in
// `style`: never with the style off (or empty), and not for the plain
// clean-up of five words or fewer or of words the dictionary resolved whole.
bool wants_ai_cleanup(const std::string& style, const Substitution& sub);

class PolishWorker : public ai::OneShotWorker {
    Q_OBJECT
public:
    // Without an engine, one is made over the configuration for this pass.
    PolishWorker(std::string text, std::string style, std::string custom, ConfigManager* config,
                 std::shared_ptr<ai::CaptureEngine> engine = nullptr, QObject* parent = nullptr);
};

}  // namespace orvane::dictation
