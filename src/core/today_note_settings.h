// The Today page's feedback note, hidden for good by its "Hide this" (and
// brought back by the developer section).  An entry of the one registry
// like every other, in its own header because only the Today page reads it.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<bool> today_feedback_note_hidden{"state.today_feedback_note_hidden", false, truth(),
                                                      AddedByOwner};

}  // namespace orvane::settings
