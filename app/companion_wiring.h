// The companion's windows on the main window: the activity window (every
// change the companion applied, with its Undo), the review of adaptive
// suggestions (the Settings page's "Review Orvane's suggestions…" and
// "View companion activity…" buttons open them through the window's frame)
// and the friction prompt, which the monitor's prompt_friction opens over
// the application the person just switched to.
#pragma once

#include <functional>

#include "core/json.h"

class QDialog;

namespace orvane {
class MonitorThread;
}
namespace orvane::gui::dashboard {
class Dashboard;
}  // namespace orvane::gui::dashboard
namespace orvane::gui::companion {
class FrictionPrompt;
}

namespace orvane::app {

// The activity window over the window's applied-changes log; an Undo goes
// through the window's undo router (plans to the planning side, the rest
// to the dispatcher as the activity window's own source).  Both windows run
// through the window's UI ports.
void open_companion_activity(gui::dashboard::Dashboard& window);
void open_adaptive_review(gui::dashboard::Dashboard& window);
// The undo the activity window hands an entry's inverse changes to.
void undo_activity_changes(gui::dashboard::Dashboard& window, const json& changes);

// Makes the window's one friction prompt and joins the monitor's
// prompt_friction to it (queued: the monitor emits from its own thread).
gui::companion::FrictionPrompt* wire_friction_prompt(gui::dashboard::Dashboard& window, MonitorThread* monitor);

}  // namespace orvane::app
