// The block behaviour card: warn first and then close (the default), close
// at once, or never close and only nudge; the warning length; and whether
// to wait for a pause in a game.  It never writes the configuration itself:
// every change goes to the page's autosave through on_change, and refresh()
// reads the settings again without saving anything back.
#pragma once

#include <QGroupBox>
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "core/json.h"
#include "core/rule_words.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::block_behavior {

// The card's title and its game-pause option carry the shared labels, and
// its pointer the shared sentence, so Settings points at it in its own words.
inline constexpr const char* CARD_TITLE = rule_words::BLOCK_CARD_PLACE;
inline constexpr char WARNING_TIME[] = "Warning time";
inline constexpr const char* WAIT_LABEL = rule_words::GAME_PAUSE_CLOSING;
// Followed by the shared pointer to the nudges' own version of the option.
inline constexpr char WAIT_TOOLTIP[] =
    "While you're actively playing a fullscreen or known game, the warning, and the close, are held until you hit a "
    "pause like a menu or a death screen, for up to %1 minutes.";
inline constexpr const char* POINTER = rule_words::BLOCK_CARD_POINTER;
// The game-pause option's tooltip for that many minutes of waiting at most.
QString wait_tooltip(int wait_max_min);

using OnChange = std::function<void(const std::string& key, const json& value)>;

class BlockBehaviorCard : public QGroupBox {
    Q_OBJECT
public:
    BlockBehaviorCard(ConfigManager& config, OnChange on_change, QWidget* parent = nullptr);

    std::map<std::string, QRadioButton*> radios;
    std::map<std::string, QLabel*> mode_notes;
    QLabel* warning_label = nullptr;
    QComboBox* warning_combo = nullptr;
    QCheckBox* wait_checkbox = nullptr;

    // Reads the settings again; nothing is saved back.
    void refresh();

private:
    void reevaluate();
    std::string selected_mode() const;

    ConfigManager& config_;
    OnChange on_change_;
};

BlockBehaviorCard* build_block_behavior_card(ConfigManager& config, OnChange on_change, QWidget* parent = nullptr);

}  // namespace orvane::gui::block_behavior
