// The Calendar tab as the start-up wires it: the page over the window's
// mission, goal, rhythm and reminder stores and the configuration, with the
// window's ways to open Today, to push an undo entry, to add a task to
// today's list, to reach the program's one clock engine and the monitor,
// and to open the Clock tab on a page.
#pragma once

#include <memory>

#include "gui/dashboard/neighbours.h"

namespace orvane {
class ConfigManager;
class GoalStore;
class MissionStore;
class ReminderStore;
class RhythmStore;
}  // namespace orvane

namespace orvane::gui::calendar_view {
class CalendarPage;
}
namespace orvane::gui::today {
class PlannedBlocks;
}

namespace orvane::app {

struct CalendarStores {
    ConfigManager* config = nullptr;
    MissionStore* missions = nullptr;
    GoalStore* goals = nullptr;
    RhythmStore* rhythm = nullptr;
    ReminderStore* reminders = nullptr;
};

// The Calendar page.  A page that cannot be built logs "Calendar tab build
// failed: %s" and leaves the page's placeholder.
gui::dashboard::PageBuilder calendar_page(CalendarStores stores);

// Start these blocks on the Calendar starts today's planned blocks the way
// the Today page's Start does (on the monitor, taken off the day once some
// started).  Nothing happens when the window has no Calendar page.
void bind_planned_blocks(gui::dashboard::Dashboard& window, std::weak_ptr<gui::today::PlannedBlocks> blocks);

// The window's Calendar page, or null when it has none.
gui::calendar_view::CalendarPage* calendar_of(gui::dashboard::Dashboard& window);

}  // namespace orvane::app
