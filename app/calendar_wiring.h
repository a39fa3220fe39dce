// The Calendar tab as the start-up wires it: the page over the window's
// mission, goal, rhythm and reminder stores and the configuration, with
// the window's own actions behind its buttons, so the Calendar does
// exactly what Today, the rules page, the clock and Settings do: open
// Today, push an undo entry, add a task to today's list, reach the one
// clock engine and the monitor, open the Clock tab on a page, open Apps &
// Sites on the inner tab for a chip, carry a goal change to today's linked
// task, draft goals from the setup answers, and show and press the Connect
// Claude button.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "gui/window/dashboard/neighbours.h"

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
    // The planning side's review of plans connected apps proposed, asked
    // for once on the turn of the event loop after the page is built, so a
    // waiting proposal shows from the start (empty: nothing to ask).
    std::function<void(gui::dashboard::Dashboard&)> refresh_review;
    // The Today side's planned blocks, which Start these blocks starts the
    // way the Today page's Start does (on the monitor, taken off the day
    // once some started).  They are made after the pages, so they are
    // asked for at each start; null: nothing starts.
    std::function<std::shared_ptr<gui::today::PlannedBlocks>()> planned_blocks;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("missions", missions);
        c.required("goals", goals);
        c.required("rhythm", rhythm);
        c.required("reminders", reminders);
        c.required("refresh_review", refresh_review);
        c.required("planned_blocks", planned_blocks);
    }
};

// The Calendar page.  A page that cannot be built logs "Calendar tab build
// failed: %s" and leaves the page's placeholder.  Once built, it hands the
// window its Calendar link: the window's refresh_calendar redraws it.
gui::dashboard::PageBuilder make_calendar_tab(CalendarStores stores);

// What the Connect Claude button shows: "connect" when no Claude Desktop
// client is registered (or the registry cannot be read), "connected" for a
// switched-on one, "off" for a switched-off one.
QString calendar_claude_state(ConfigManager* config);

// A rule or schedule chip: Apps & Sites, on Schedules for "schedule" and
// on Block & limit for any other kind.
void calendar_open_rules(gui::dashboard::Dashboard& window, const QString& kind);

// The window's Calendar page, or null when it has none.
gui::calendar_view::CalendarPage* calendar_of(gui::dashboard::Dashboard& window);

}  // namespace orvane::app
