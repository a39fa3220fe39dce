// The setting only the task log window reads.  It sits in its own header so
// a change here rebuilds the window and not every file that reads a setting.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// Whether the task log window lists the tasks deleted from a day's list
// (crossed out); saved the moment its switch flips.
inline const Setting<bool> task_log_show_removed{"settings.task_log_show_removed", false, truth(), AddedByOwner};

}  // namespace orvane::settings
