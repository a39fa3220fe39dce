#include "gui/window/palette/install.h"

#include "gui/window/palette/palette_index.h"
#include "gui/window/palette/window_keys.h"

namespace orvane::gui::palette {

void install(dashboard::WindowHooks& hooks) {
    hooks.open_command_palette = [](dashboard::Dashboard& w) { open_command_palette(w); };
    hooks.bind_shortcuts = [](dashboard::Dashboard& w) { bind_shortcuts(w); };
}

}  // namespace orvane::gui::palette
