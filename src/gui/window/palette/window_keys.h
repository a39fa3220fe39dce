// The main window's own keyboard shortcuts, live while the window (or
// anything in it) has the focus: the search palette, page jumps by add
// order, tab cycling, the day's mission, the brain dump, reminders,
// Settings, the data export, undo and redo, and a card that lists them.
// They are apart from the global hotkeys that work over other programs.
#pragma once

#include <QDialog>
#include <QList>

#include "gui/window/dashboard/neighbours.h"

class QShortcut;

namespace orvane::gui::palette {

inline constexpr char kShortcutsTitle[] = "Keyboard shortcuts";

// The rows the card lists: keys as shown and what they do.
struct ShortcutRow {
    const char* keys;
    const char* description;
};
const std::vector<ShortcutRow>& shortcut_rows();

// The reference card (modal, owned by the window).
class ShortcutsCard : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsCard(QWidget* parent);
};

// Binds every key on the window: Ctrl+K first, then the rest.
void bind_shortcuts(dashboard::Dashboard& window);
// Ctrl+B: the Brain Dump page, the cursor in its capture box (the tray's
// Brain Dump entry too).
void focus_brain_dump(dashboard::Dashboard& window);
// Moves delta pages through the add order, wrapping at both ends.
void cycle_tab(dashboard::Dashboard& window, int delta);
// Opens the card and returns when it is closed.
void show_shortcuts_help(dashboard::Dashboard& window);

}  // namespace orvane::gui::palette
