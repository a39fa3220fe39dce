// The teleprompter row, apart from the other state handlers: the
// teleprompter's header is kept out of files that see the GUI dictation
// namespace.
#include "gui/developer/dev_tools/state_probes.h"

#include <QString>
#include <tuple>

#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/anywhere/teleprompter/teleprompter.h"

namespace orvane::gui::dev_tools {

namespace {

// What a toggle changes: the overlay, whether it shows, whether clicks go
// through it.
std::tuple<void*, bool, bool> overlay_state() {
    teleprompter::TeleprompterOverlay* p = teleprompter::shared_teleprompter();
    return {p, p && p->isVisible(), p && p->click_through()};
}

}  // namespace

void toggle_teleprompter_row(DevTools& dev) {
    dashboard::Dashboard& w = dev.window();
    const auto before = overlay_state();
    w.toggle_teleprompter();
    // A window whose start-up installed no teleprompter changed nothing: the
    // teleprompter's own toggle, the one its hook calls, does it.
    if (overlay_state() == before && !teleprompter::toggle_teleprompter(w.config()))
        dev.dev_result(QStringLiteral("Teleprompter"), QStringLiteral("The teleprompter could not be opened."), true);
}

}  // namespace orvane::gui::dev_tools
