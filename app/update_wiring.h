// The update check on the main window: the window's one manual check (the
// ABOUT section's) and the start-up's one quiet check a few seconds after
// start, whose newer release goes to the window's outreach.
#pragma once

#include <string>

#include "gui/preferences/update/updater.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::dashboard {
class Dashboard;
}  // namespace orvane::gui::dashboard

namespace orvane::gui::update {

class UpdateCheck;

// The window's UpdateCheck, made on first use.  `manifest_url`: where the
// manifest is fetched (tests give the fake backend's).
UpdateCheck* update_check_of(dashboard::Dashboard& window, const std::string& manifest_url = MANIFEST_URL);

// The quiet check at start: one updater on the window whose newer-release
// answer goes to the window's outreach as the update message (the other
// answers show nothing), checked `delay_ms` from now (on the window's UI
// ports' timer) subject to the cooldown.  A failure to set it up is logged.
// Answers the updater (null on failure).
Updater* arm_startup_check(dashboard::Dashboard& window, std::string manifest_url = MANIFEST_URL,
                           int delay_ms = STARTUP_CHECK_DELAY_MS);

}  // namespace orvane::gui::update
