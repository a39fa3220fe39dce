// The catalogue behind "All features": everything the program can do,
// grouped by topic, each feature with a one-line blurb and where Open takes
// the person.  No widgets here: the panel is features_directory.h.
#pragma once

#include <QString>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::features_directory {

// A destination that is a panel: this prefix, then the panel's key.
inline constexpr char PANEL_PREFIX[] = "panel:";

// The panels a feature can open instead of a tab.
inline constexpr char PANEL_PHONE[] = "phone";
inline constexpr char PANEL_COWORK[] = "cowork";
inline constexpr char PANEL_HISTORY[] = "history";
inline constexpr char PANEL_AGENT[] = "agent";

struct Panel {
    const char* key;
    const char* search_words;
};
// The four panels with their search words.
const std::vector<Panel>& PANELS();
// The search words of a panel key; null for a key that is no panel.
const char* panel_words(const QString& key);

struct Feature {
    QString name;
    QString blurb;
    // A tab's name as people read it ("Apps & Sites"), PANEL_PREFIX and a
    // key, or empty for a feature without an Open button.
    QString destination;
    QString extra_words;
};

struct Category {
    QString name;
    std::vector<Feature> features;
};

// The 62 features in 13 categories, in order.  The dictation row names the
// dictation chord in force (the default one without a configuration).
std::vector<Category> catalogue(const ConfigManager* config = nullptr);

// The panel key of a destination ("" when it is not a panel).
QString panel_key(const QString& destination);

// What a row is searched by, in lower case: name, blurb, the destination's
// words (a tab's name, a panel's search words, nothing otherwise), the
// category's name and the feature's extra words, joined by blanks.
QString search_text(const Feature& feature, const QString& category);

}  // namespace orvane::gui::features_directory
