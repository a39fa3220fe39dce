// The program's global hotkeys, listed once: everything that shows or binds
// a hotkey reads this table.  A chord is a text of "+"-joined tokens, the
// modifiers in angle brackets in the order ctrl, alt, shift, cmd, the main
// key last ("<ctrl>+<alt>+<shift>+v"), or two or more modifiers alone.
#pragma once

#include <QString>
#include <Qt>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::shortcuts {

struct HotkeyRow {
    const char* key;          // the settings key holding the chord
    const char* combo;        // the default chord
    const char* label;
    const char* description;
    const char* feature;      // the settings switch the boot binds it under; null: always
};

// The thirteen rows, in the order every list shows them.
const std::vector<HotkeyRow>& hotkeys();

// The companion toggle: bound at start but in no list, never rebound there,
// unknown to the clash check.
inline constexpr char COMPANION_HOTKEY_KEY[] = "companion_hotkey";
inline constexpr char COMPANION_HOTKEY_DEFAULT[] = "<ctrl>+<alt>+c";

inline constexpr int MODIFIER_ONLY_MIN = 2;

// "Ctrl + Alt + Shift + V"; empty for an empty chord.
QString pretty_combo(std::string_view combo);
// The row's description with its keys named as this system names them.
QString hotkey_description(const HotkeyRow& row);
// The table's default for a settings key; empty when the key is not a row.
std::string default_combo(std::string_view key);
// The chord in force for a key: its setting, or the default when that is
// missing, empty or unreadable.
std::string combo_for(std::string_view key, const ConfigManager* config);
// The display form of the chord in force; without a configuration, of the default.
QString pretty_for(std::string_view key, const ConfigManager* config = nullptr);
// Trimmed, lower case, no blanks: the form two chords compare in.
std::string normalize_combo(std::string_view combo);
// The first other row (settings key, label) whose chord in force equals
// `combo`; nothing for an empty chord or the row's own.
std::optional<std::pair<std::string, QString>> find_conflict(const ConfigManager* config, std::string_view key,
                                                             std::string_view combo);

// The chord of a key press with the held modifiers; nothing for a key that
// cannot be a main key or when no modifier is held.
std::optional<std::string> keyevent_to_combo(int key, Qt::KeyboardModifiers modifiers);
// The held modifiers alone; nothing when fewer than two are held.
std::optional<std::string> modifiers_to_combo(Qt::KeyboardModifiers modifiers);
// Whether a key is a modifier (never a main key, never spoils a capture).
bool is_modifier_key(int key);

}  // namespace orvane::gui::shortcuts
