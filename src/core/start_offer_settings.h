// The start offers' own bookkeeping.  An entry of the one registry like
// every other, in its own header because only the start offers read it, so
// a change here rebuilds them and not every file that reads a setting.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The warning that website blocks need administrator rights was shown once;
// it is never shown again on this installation, whatever the answer was.
inline const Setting<bool> admin_block_prompt_seen{"state.admin_block_prompt_seen", false, truth(), AddedByOwner};

}  // namespace orvane::settings
