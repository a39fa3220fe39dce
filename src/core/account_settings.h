// The settings of the hosted account's session and of the header's star
// capsule.  Entries of the one registry like every other, in their own
// header so a change here rebuilds only their readers.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The backend said the saved session is no longer valid; kept until the
// next sign-in or an explicit sign-out.
inline const Setting<bool> session_expired{"state.session_expired", false, truth(), AddedByOwner};
// The header's star capsule: 1 once its X was pressed; the rating that last
// went through from this machine (0: none).
inline const Setting<int> rating_capsule_dismissed{"state.rating_capsule_dismissed", 0,
                                                   whole({.lo = 0, .hi = 1000000, .text = true}), AddedByOwner};
inline const Setting<int> rating_capsule_rated{"state.rating_capsule_rated", 0,
                                               whole({.lo = 0, .hi = 1000000, .text = true}), AddedByOwner};

}  // namespace orvane::settings
