// The first-launch note's one flag: set once the note has been shown on
// this configuration, so it shows once per install.  An entry of the one
// registry like every other, in its own header so a change here rebuilds
// only its readers.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<bool> feedback_welcome_shown{"state.feedback_welcome_shown", false, truth(), AddedByOwner};

}  // namespace orvane::settings
