// The main window's way to the one shared teleprompter overlay, so the
// global hotkey and the window's own controls reach the same one.
#pragma once

namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::teleprompter {

// Shows or hides the overlay over the window's configuration; a failure to
// open it is logged.
void toggle_for_window(dashboard::PageHost& window);

}  // namespace orvane::gui::teleprompter
