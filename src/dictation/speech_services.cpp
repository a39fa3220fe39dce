#include "dictation/speech_services.h"

#include "data/dictation_history.h"

namespace orvane::dictation {

void SpeechServices::keep(const std::string& text) const noexcept { (void)DictationHistory::record(history, text); }

}  // namespace orvane::dictation
