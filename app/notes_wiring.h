// The Notes tab as the start-up wires it: the page over the notes store,
// and the way the sync driver, the promotion of a capture and the
// developer section reach the panel afterwards.
#pragma once

#include "core/shell_services.h"
#include "gui/window/dashboard/neighbours.h"

namespace orvane {
class ConfigManager;
class NotesStore;
}  // namespace orvane

namespace orvane::gui::notes_tab {
class NotesPanel;
}

namespace orvane::app {

// The Notes page: a NotesPanel over `store`.  Without a store, or when the
// panel cannot be built ("Notes tab build failed: %s"), a centred line
// says the notes could not load.  The panel's usage events go to `track`.
gui::dashboard::PageBuilder notes_page(ConfigManager* config, NotesStore* store, UsageTrack track);

// The window's notes panel (nothing while the tab could not be built):
// flush_pending before a sync cycle, _refresh_list after one.
gui::notes_tab::NotesPanel* notes_panel_of(gui::dashboard::Dashboard& window);

}  // namespace orvane::app
