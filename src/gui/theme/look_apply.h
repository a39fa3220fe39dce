// Applying look settings live (the Settings page and the companion's
// changes), and the accent swatches of the Settings page.
#pragma once

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "core/json.h"

class QAbstractButton;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::theme::look {

// Applies a changed look setting at once: theme, high_contrast,
// reduce_motion and readable_font re-compose the application stylesheet;
// ui_palette and ui_accent apply the accent.  False for any other key.
bool apply_look_setting(ConfigManager* config, std::string_view key);

// A companion change of the look: set_theme, set_palette, or set_setting of
// one of the look keys.  Stores and applies it; a value that means nothing
// is logged (by action name only) and ignored.  False when the change is
// not a look change at all, so the caller handles it.
bool apply_look_change(ConfigManager* config, const json& change);

// Every engine given drops its model-API client (rebuilt at its next
// request); null entries are skipped and failures logged.
void invalidate_ai_clients(const std::vector<std::function<void()>>& engines);

// One accent swatch: 22 by 22, round, its preset's true colour (set through
// the raw setter so no accent recolours it), a white ring when selected and
// the preset's label as tooltip.
void style_accent_swatch(QAbstractButton* swatch, const QString& preset, bool selected);
inline constexpr int kSwatchSize = 22;

}  // namespace orvane::gui::theme::look
