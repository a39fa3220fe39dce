// The update check's and the usage counts' bookkeeping: the moment of the
// last successful manifest fetch (the cooldown between quiet checks), the
// page a release is downloaded from when the manifest names no secure
// installer address, and whether the one-time question about usage counts
// was asked.  Entries of the one registry like every other, in their own
// header so a change here rebuilds only their readers.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// Seconds since the epoch; 0 or missing: never.
inline const Setting<double> last_update_check_ts{"_runtime.last_update_check_ts", 0,
                                                  number({.lo = -1e11, .hi = 1e11, .text = true}), AddedByOwner};
inline const Setting<std::string> update_download_page_url{"settings.update_download_page_url",
                                                           "https://orvane.app/download", text(), AddedByOwner};
inline const Setting<bool> usage_ask_shown{"state.usage_ask_shown", false, truth(), AddedByOwner};

}  // namespace orvane::settings
