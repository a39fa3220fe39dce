// Fills the main window's teleprompter hook, so the global hotkey and the
// window's own controls reach the one shared overlay.
#pragma once

namespace orvane::gui::dashboard {
struct WindowHooks;
}

namespace orvane::gui::teleprompter {

void install(dashboard::WindowHooks& hooks);

}  // namespace orvane::gui::teleprompter
