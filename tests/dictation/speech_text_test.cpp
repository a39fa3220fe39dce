#include "dictation/speech_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/config_manager.h"
#include "core/settings.h"
#include "data/dictation_dictionary.h"
#include "fakes/test_util.h"

namespace orvane::dictation {
namespace {

TEST(SpeechText, HallucinationFilter) {
    struct Case {
        const char* text;
        bool filtered;
    };
    const std::vector<Case> cases = {
        {"Thanks for watching!", true},
        {"  THANKS   for\twatching.  ", true},
        {"Yes.", true},
        {"you", true},
        {"I'm talking to Zuveve, my AI focus companion.", true},
        {"Subtitles by the Amara.org community", true},
        {"amara.org community", true},
        {"Subtitled by the Amara.org community.", true},
        {"Bye!", true},
        {"...", false},  // nothing left is not a phrase
        {"", false},
        {"Thanks for watching the game last night", false},
        {"yes please", false},
        {"Send the report to Anna", false},
        {"thank_you", false},  // the underscore is a word character
        {"Thank-you", false},  // the hyphen goes and the words join
        {"Danke schön", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_hallucination(c.text), c.filtered) << "'" << c.text << "'";
}

class VocabPromptTest : public ::testing::Test {
protected:
    orvane::test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
};

TEST_F(VocabPromptTest, FixedVocabularyDictionaryAndLegacySetting) {
    const std::string brand = kBrandVocab;
    EXPECT_EQ(vocab_prompt(nullptr, nullptr), brand);
    EXPECT_EQ(vocab_prompt(nullptr, &config_), brand);
    settings::voice_vocabulary.set(config_, "  Kubernetes, Grafana ");
    EXPECT_EQ(vocab_prompt(nullptr, &config_), brand + ", Kubernetes, Grafana");
    EXPECT_EQ(vocab_prompt(nullptr, nullptr), brand);

    // The dictionary's enabled triggers win over the legacy setting.
    // (Made without the configuration, so it does not fold the legacy text in.)
    DictationDictionary dict(dir_.file("data/dictation_dictionary.json"));
    dict.add("Anna", "anna@example.com", false);
    EXPECT_EQ(vocab_prompt(&dict, &config_), brand + ", Kubernetes, Grafana");  // no enabled trigger yet
    dict.add("Bartholomew");
    EXPECT_EQ(vocab_prompt(&dict, &config_), brand + ", Bartholomew");

    // The legacy text is cut to 300 characters.
    std::string legacy(290, 'a');
    legacy.append(1, ' ').append(50, 'b');
    settings::voice_vocabulary.set(config_, legacy);
    const std::string p = vocab_prompt(nullptr, &config_);
    EXPECT_EQ(p.size(), brand.size() + 2 + 300);
    EXPECT_EQ(p.substr(brand.size() + 2), legacy.substr(0, 300));
}

}  // namespace
}  // namespace orvane::dictation
