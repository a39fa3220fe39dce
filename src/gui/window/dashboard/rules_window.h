// The Apps & Sites pages' window over the main window: its configuration,
// browsers and rights, the dispatcher's monitor, undo, the setting notes,
// the restart with rights and the page brought forward.
#pragma once

namespace orvane::gui::rules {
class RulesWindow;
}

namespace orvane::gui::dashboard {

class Dashboard;

// Made once, a child of the window (made after its page area, so it goes
// after the pages and their worker); a later call answers a new one.
rules::RulesWindow& rules_window(Dashboard& window);

}  // namespace orvane::gui::dashboard
