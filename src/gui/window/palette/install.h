// Fills the main window's palette and keyboard slots.
#pragma once

#include "gui/window/dashboard/neighbours.h"

namespace orvane::gui::palette {

void install(dashboard::WindowHooks& hooks);

}  // namespace orvane::gui::palette
