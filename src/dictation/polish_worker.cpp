#include "dictation/polish_worker.h"

#include "ai/ai_engine.h"
#include "ai/capture_engine.h"
#include "core/text.h"
#include "data/dictation_dictionary.h"

#include <sstream>

namespace orvane::dictation {

namespace {

std::string polish(const std::string& text, const std::string& style, const std::string& custom,
                   ConfigManager* config, std::shared_ptr<ai::CaptureEngine> engine) {
    std::string out = text;
    try {
        if (!engine && config) engine = ai::capture_engine_of(std::make_shared<ai::AIEngine>(*config));
        if (engine) out = engine->polish_transcript(text, style, custom);
    } catch (...) {
        out = text;
    }
    return out.empty() ? text : out;
}

}  // namespace

bool wants_ai_cleanup(const std::string& style, const Substitution& sub) {
    const std::string key = to_lower_ascii(trim(style));
    if (key.empty() || key == "off") return false;
    if (key != "cleanup") return true;
    std::istringstream in(sub.text);
    std::string word;
    int words = 0;
    while (in >> word) ++words;
    return words > 5 && !sub.fully_resolved;
}

PolishWorker::PolishWorker(std::string text, std::string style, std::string custom, ConfigManager* config,
                           std::shared_ptr<ai::CaptureEngine> engine, QObject* parent)
    : ai::OneShotWorker(
          [text = std::move(text), style = std::move(style), custom = std::move(custom), config,
           engine = std::move(engine)] { return polish(text, style, custom, config, engine); },
          parent) {}

}  // namespace orvane::dictation
