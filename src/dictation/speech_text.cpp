#include "dictation/speech_text.h"

#include <QRegularExpression>
#include <QString>

#include <set>

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/dictation_dictionary.h"

namespace orvane::dictation {

namespace {

// Compared after cleaning, so "I'm" is written "im".  The last three credit
// a volunteer subtitle community that models learnt from subtitled video.
const std::set<QString>& hallucination_phrases() {
    static const std::set<QString> phrases = {
        "you know", "thank you", "captions by", "zuveve focus", "transcript by", "transcribed by",
        "im talking to zuveve", "thanks for watching", "zuveve focus companion", "thank you for watching",
        "thanks for watching everyone", "thanks for watching the video", "zuveve focus companion productivity",
        "im talking to zuveve my ai focus companion", "zuveve focus companion productivity work day mission",
        "a", "i", "hm", "if", "no", "ok", "so", "uh", "um", "and", "but", "bye", "hmm", "huh", "the", "yes", "you",
        "okay", "well", "yeah", "nudge", "thanks", "goodbye",
        "amaraorg community", "subtitled by the amaraorg community", "subtitles by the amaraorg community",
    };
    return phrases;
}

}  // namespace

bool is_hallucination(std::string_view text) {
    static const QRegularExpression not_word(QStringLiteral("[^\\w\\s]"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    t.remove(not_word);
    t = t.toLower().trimmed();
    t.replace(spaces, QStringLiteral(" "));
    return hallucination_phrases().count(t) > 0;
}

std::string vocab_prompt(const DictationDictionary* dictionary, const ConfigManager* config) {
    try {
        std::string extra;
        if (dictionary) extra = dictionary->prompt_terms(kPromptBudget);
        if (trim(extra).empty() && config) extra = trim(settings::voice_vocabulary.get(*config));
        if (trim(extra).empty()) return kBrandVocab;
        const QList<uint> points = QString::fromStdString(extra).toUcs4();
        const QString cut =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), std::min<qsizetype>(points.size(), kPromptBudget));
        return std::string(kBrandVocab) + ", " + cut.toStdString();
    } catch (...) {
        return kBrandVocab;
    }
}

}  // namespace orvane::dictation
