// The update check on the main window: the ABOUT section's manual check
// and the update message fill the window's hooks, and the start-up's one
// quiet check a few seconds after start.
#pragma once

#include <string>

#include "gui/preferences/update/updater.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::dashboard {
class Dashboard;
struct WindowHooks;
}  // namespace orvane::gui::dashboard

namespace orvane::gui::update {

class UpdateCheck;

// Fills check_for_updates (the window's one UpdateCheck, made on first use)
// and on_update_available (the update message).  `manifest_url`: where the
// manifest is fetched (tests give the fake backend's).
void install(dashboard::WindowHooks& hooks, std::string manifest_url = MANIFEST_URL);

// The window's UpdateCheck, made on first use.
UpdateCheck* update_check_of(dashboard::Dashboard& window, const std::string& manifest_url = MANIFEST_URL);

// The quiet check at start: one updater on the window whose newer-release
// answer goes to the window's on_update_available hook (the other answers
// show nothing), checked `delay_ms` from now subject to the cooldown.  A
// failure to set it up is logged.  Answers the updater (null on failure).
Updater* arm_startup_check(dashboard::Dashboard& window, std::string manifest_url = MANIFEST_URL,
                           int delay_ms = STARTUP_CHECK_DELAY_MS);

}  // namespace orvane::gui::update
