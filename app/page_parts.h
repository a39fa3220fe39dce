// The window's nine pages as the start-up builds them: one builder per
// page over the stores and the window it is given (Settings and Account
// are the window's own).  Program::page_builders hands these parts over.
#pragma once

#include <functional>

#include "calendar_wiring.h"
#include "core/shell_services.h"
#include "gui/window/dashboard/neighbours.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
class NotesStore;
class TimerStore;
}  // namespace orvane

namespace orvane::ai {
class SituationService;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::today {
class PlannedBlocks;
}

namespace orvane::app {

struct PageParts {
    ConfigManager* config = nullptr;
    NotesStore* notes = nullptr;
    ClockEngine* clock_engine = nullptr;
    TimerStore* timers = nullptr;
    // The Notes panel's usage events.
    UsageTrack track;
    // A test makes every Clock panel's build fail (the Reminders page then
    // stands alone).
    bool fail_clock_panel = false;
    CalendarStores calendar;
    // Asked before each page: a quit asked for meanwhile leaves the rest as
    // stand-ins.
    std::function<bool()> go_on;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("notes", notes);
        c.required("clock_engine", clock_engine);
        c.required("timers", timers);
        c.required("track", track);
        c.part("calendar", calendar);
        c.required("go_on", go_on);
    }
};

// The builders of the nine pages; the costliest the first paint does not
// show (Calendar, Apps & Sites, Settings) are built after it.
gui::dashboard::PageBuilders make_page_builders(PageParts parts);

// Right after the window: the goal drafts from the setup answers (the
// automatic draft after setup, the About me offer, the Calendar's draft
// button) and the older Rhythm, Insights and Roadmap pages, which only the
// developer section opens (none is in the sidebar).  `situation` is the
// live picture of the day the goal shaping chat reads (may be null).
void install_goal_parts(gui::dashboard::Dashboard& window, ai::SituationService* situation);

// The program's pages over its stores: `planned_blocks` answers the day's
// planned blocks once they are made (after the window), `go_on` whether a
// quit asked for meanwhile leaves the rest as stand-ins.
struct Stores;
gui::dashboard::PageBuilders program_pages(ConfigManager& config, Stores& stores, const UsageTrack& track,
                                           bool fail_clock_panel,
                                           std::function<std::shared_ptr<gui::today::PlannedBlocks>()> planned_blocks,
                                           std::function<bool()> go_on);

}  // namespace orvane::app
