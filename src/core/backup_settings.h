// The stamps only the data-safety tools keep: the last encrypted backup and
// the last data snapshot (epoch seconds; 0, missing or not a number:
// never).  Entries of the one registry like every other, in their own
// header so a change here rebuilds only their readers.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<double> last_encrypted_backup_ts{"state.last_encrypted_backup_ts", 0,
                                                      number({.lo = -1e11, .hi = 1e11}), AddedByOwner};
inline const Setting<double> last_data_backup_at{"state.last_data_backup_at", 0, number({.lo = -1e11, .hi = 1e11}),
                                                 AddedByOwner};

}  // namespace orvane::settings
