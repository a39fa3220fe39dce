// The developer handlers of day, goal and onboarding samples; task mode and unfinished days.
#include "gui/developer/dev_tools/day_samples.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"

namespace orvane::gui::dev_tools {

void register_day_sample_handlers(HandlerRegistry& r) {
    register_day_goal_samples(r);
    register_task_mode_samples(r);
}

}  // namespace orvane::gui::dev_tools
