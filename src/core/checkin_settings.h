// The settings only the day-shaped check-ins read.  They are entries of the
// one registry like every other; they sit in their own header so a change
// here rebuilds the check-ins and not every file that reads a setting.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The welcome-back capsule after a long absence; false leaves the idle-return
// check-in in its place.  Absent until someone turns it off.
inline const Setting<bool> welcome_back_capsule{"settings.welcome_back_capsule", true, truth(), AddedByOwner};

}  // namespace orvane::settings
