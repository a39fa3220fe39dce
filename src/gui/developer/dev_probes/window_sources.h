// The sources the previews, the readouts and the bench read in the running
// program: the main window's stores, hooks and members, the anywhere tools,
// and the monitor's holds the start-up hands over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/developer/dev_probes/dev_dictation.h"
#include "gui/developer/dev_probes/dev_monitor.h"
#include "gui/developer/dev_probes/dev_outlets.h"
#include "gui/developer/dev_probes/dev_previews.h"

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::dev_probes {

// The monitor's holds for the busy, immersion and goal-word readouts (the
// start-up keeps them alive for the monitor's life).
void set_drift_holds(dashboard::Dashboard& window, std::shared_ptr<drift_holds::DriftHolds> holds);
std::shared_ptr<drift_holds::DriftHolds> drift_holds_of(dashboard::Dashboard& window);

// Toasts in the window and the program's message boxes; the result dialog
// is the developer section's (`result`).
DevOutlets window_outlets(dashboard::Dashboard& window,
                          std::function<void(const QString& title, const QString& message, bool error)> result);

PreviewSources preview_sources(dashboard::Dashboard& window);

// The hooks of this window that the previews and the dictation bench call
// and that are missing now, by name: a window built without the start-up's
// anywhere tools, flashcards or dictation anywhere lacks them, and such a
// press shows nothing.  Empty in the running program.
std::vector<std::string> absent_hooks(dashboard::Dashboard& window);
DictationSources dictation_sources(dashboard::Dashboard& window);

}  // namespace orvane::gui::dev_probes
