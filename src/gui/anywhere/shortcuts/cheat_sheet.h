// The shortcuts cheat sheet: every hotkey of the table with its chord in
// force, each rebindable in place by clicking it and pressing new keys.
#pragma once

#include <QPointer>
#include <vector>

#include "gui/toolkit/controls/bubble_popup.h"

class QLabel;

namespace orvane {
class ConfigManager;
class HotkeyService;
}  // namespace orvane

namespace orvane::gui::shortcuts {

class KeyCaptureButton;

inline constexpr char CHEAT_SHEET_TITLE[] = "Shortcuts";
inline constexpr char CHEAT_SHEET_NOTE[] =
    "Click a shortcut to rebind it, then press the new keys.  Modifiers on their own work too, like "
    "Ctrl+Shift+Win, as long as you press nothing else with them.  Hover the ? for what each one does.";
inline constexpr char CLASH_WARNING[] = "%1 is already %2. Pick another one, or change that one first.";
inline constexpr char REFUSED_WARNING_WINDOWS[] =
    "Windows would not give Orvane %1. Something else on this machine already has it.";
inline constexpr char REFUSED_WARNING_OTHER[] =
    "This computer would not give Orvane %1. Something else on this machine already has it.";

class ShortcutsCheatSheet : public controls::BubblePopup {
    Q_OBJECT
public:
    explicit ShortcutsCheatSheet(ConfigManager* config, HotkeyService* hotkeys = nullptr, QWidget* parent = nullptr);

    // The row buttons in table order, and the warning line.
    const std::vector<KeyCaptureButton*>& buttons() const { return buttons_; }
    QLabel* warning() const { return warning_; }

    // What a row does with a recorded chord (also what its signal calls).
    void rebind_row(std::size_t row, const QString& combo);

private:
    void warn(const QString& text);

    ConfigManager* config_;
    HotkeyService* hotkeys_;
    std::vector<KeyCaptureButton*> buttons_;
    QLabel* warning_ = nullptr;
};

}  // namespace orvane::gui::shortcuts
