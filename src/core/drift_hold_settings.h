// The settings of the drift holds (work on a goal, waiting on a build or a
// download).  They are entries of the one registry like every other; they
// sit in their own header because only the holds read them, so a change
// here rebuilds the holds and not every file that reads a setting.  They
// register when the holds are part of the program.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<bool> roadmap_aware_focus{"settings.roadmap_aware_focus", true, truth(), AddedByOwner};
inline const Setting<bool> busy_wait_suppression{"settings.busy_wait_suppression", true, truth(), AddedByOwner};
inline const Setting<double> busy_cooldown_seconds{"settings.busy_cooldown_seconds",
    90, number({.lo = 0, .hi = 3600}), AddedByOwner};
// Lists of process name parts; an empty or unusable list means the defaults.
inline const Setting<json> busy_processes{"settings.busy_processes", json::array(), any(), AddedByOwner};
inline const Setting<json> busy_io_apps{"settings.busy_io_apps", json::array(), any(), AddedByOwner};
inline const Setting<double> busy_io_threshold_mbs{"settings.busy_io_threshold_mbs",
    1.5, number({.lo = 0.1, .hi = 1e6}), AddedByOwner};

}  // namespace orvane::settings
