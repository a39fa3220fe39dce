// What capture, learning, dictation and the anywhere tools ask of the AI
// engine, as one small interface: their workers hold it by shared
// ownership and tests script the answers.  The real one forwards to an
// AIEngine (and its provider router).  Every call blocks for at most one
// model request and none throws for a refusal or a failure: each answers
// its empty form instead.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ai/ai_engine.h"
#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

class CaptureEngine {
public:
    virtual ~CaptureEngine() = default;
    // The router's brain dump requests: {category, extra}, and
    // {assignments, topics}; nothing on any refusal or failure.
    virtual std::optional<json> categorize_brain_dump(const json& context) = 0;
    virtual std::optional<json> assign_brain_dump_topics(const json& context) = 0;
    virtual std::optional<json> detect_reminder_in_text(const std::string& text) = 0;
    // The transcript cleaned in the style; the text unchanged whenever
    // anything stands in the way.
    virtual std::string polish_transcript(const std::string& text, const std::string& style,
                                          const std::string& custom) = 0;
    virtual std::string transform_text(const std::string& text, const std::string& instruction) = 0;
    virtual std::string generate_text(const std::string& request, const std::string& context) = 0;
    virtual ScreenshotAnswer ask_about_screenshot(const std::string& image_b64, const std::string& question) = 0;
    virtual Deck generate_deck(const std::string& request, int count) = 0;
    // The configuration the engine was built with, or null.
    virtual ConfigManager* config() const { return nullptr; }
    // Whether a cloud model could be asked now (signed in, or an own key);
    // the requests that only a model can answer are not tried without one.
    virtual bool has_model() { return true; }
};

// The engine's own requests behind the interface (the engine is shared).
std::shared_ptr<CaptureEngine> capture_engine_of(std::shared_ptr<AIEngine> engine);

}  // namespace orvane::ai
