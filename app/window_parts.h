// What the main window is made with and first handed: the stores it keeps,
// the companion's views of the wins, rhythm and goal stores, and the Brain
// Dump's once-a-start archive of stale captures.
#pragma once

#include <memory>

#include "gui/window_api/page_host.h"

namespace orvane {
class BrainDumpStore;
class ConfigManager;
}  // namespace orvane
namespace orvane::ai {
class SituationService;
}
namespace orvane::gui::companion {
class ChangeDispatcher;
class GoalsSeam;
}  // namespace orvane::gui::companion

namespace orvane::app {

struct Stores;

// The live picture of the day over the stores.
std::unique_ptr<ai::SituationService> make_situation(Stores& stores, ConfigManager& config);

// The stores the window keeps, over the program's.
gui::dashboard::WindowStores window_stores(Stores& stores, const BrowserServices& browsers);

// The companion's wins, rhythm and new-goal changes reach the real stores.
void hand_the_companion_its_stores(gui::companion::ChangeDispatcher& dispatcher, Stores& stores);
// Whether the companion's new goals go to the goal store (the self-test asks).
bool goals_reach_the_store(gui::companion::GoalsSeam& goals);

// Captures left open and untouched for the chosen number of days move to
// the archive once per start.
void archive_stale_captures(BrainDumpStore& brain_dump, ConfigManager& config);

}  // namespace orvane::app
