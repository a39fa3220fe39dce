// What both transcribers share about the words: the prompt that primes them
// with the product's words and the person's own dictionary triggers, and
// the filter for the phrases a speech model invents from silence.
#pragma once

#include <string>
#include <string_view>

namespace orvane {
class ConfigManager;
class DictationDictionary;
}

namespace orvane::dictation {

inline constexpr char kBrandVocab[] =
    "Orvane, Drovetta, Zandrel Software, brain dump, daily mission, nudge, co-working, focus session, vardenne, "
    "Anthropic, Claude, Cloudflare, Stripe";
inline constexpr int kPromptBudget = 300;

// True when the text, with everything but word characters and white space
// removed, lower-cased and its white space folded, is exactly one of the
// phrases models hallucinate from silence ("Thanks for watching!", "Yes.").
bool is_hallucination(std::string_view text);

// The fixed vocabulary, then ", " and at most 300 characters of the
// dictionary's triggers (else the legacy `voice_vocabulary` setting).
std::string vocab_prompt(const DictationDictionary* dictionary, const ConfigManager* config);

}  // namespace orvane::dictation
