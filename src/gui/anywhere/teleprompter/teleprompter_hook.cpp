#include "gui/anywhere/teleprompter/teleprompter_hook.h"

#include "core/log.h"
#include "gui/window_api/page_host.h"
#include "gui/anywhere/teleprompter/teleprompter.h"

namespace orvane::gui::teleprompter {

void toggle_for_window(dashboard::PageHost& window) {
    if (!toggle_teleprompter(window.config())) log::warning("Teleprompter could not be opened");
}

}  // namespace orvane::gui::teleprompter
