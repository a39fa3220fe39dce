// The search palette's index of the main window: the pages (with the names
// they had before), History, the day's actions, Settings targets, pause,
// the companion chat, developer actions in developer mode, and the
// person's own recent things (open captures, waiting reminders, mission
// templates, lines said to the companion).  Built afresh at each opening
// from copies the stores hand out, bounded so that building and filtering
// stay cheap.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "gui/window/palette/command_palette.h"

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::palette {

inline constexpr int kMaxCaptures = 30;
inline constexpr int kMaxReminders = 30;
inline constexpr int kMaxTemplates = 20;
inline constexpr int kChatWindow = 40;
inline constexpr int kMaxChatLines = 15;
inline constexpr int kLabelChars = 60;
inline constexpr int kSearchChars = 30;

// One group of the index: appends its entries as it makes them, so a
// group that fails keeps those made before the failure.
struct IndexGroup {
    const char* name;
    std::function<void(dashboard::Dashboard&, std::vector<CommandPaletteItem>&)> fill;
};

// The day's actions as the palette lists them (label, subtitle, keywords;
// no action): the index adds each one the window has.
const std::vector<CommandPaletteItem>& day_action_texts();

// The window's groups, in index order.
const std::vector<IndexGroup>& index_groups();
// Runs each group inside its own guard.
std::vector<CommandPaletteItem> build_index(dashboard::Dashboard& window, const std::vector<IndexGroup>& groups);
std::vector<CommandPaletteItem> build_command_palette_index(dashboard::Dashboard& window);

// The first 60 characters of the trimmed text, with "…" when it was longer.
QString clip_label(const QString& text);
// The first `n` characters (whole characters, never half a pair).
QString first_chars(const QString& text, int n);

// The window's palette, made (as the window's child) on first use.
CommandPalette* palette_of(dashboard::Dashboard& window);
// Builds the index, hands it over and shows the palette.
void open_command_palette(dashboard::Dashboard& window);

}  // namespace orvane::gui::palette
