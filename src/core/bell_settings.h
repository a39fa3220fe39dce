// The settings only the header's bell reads: the messages from the maker
// and the surveys still open.  Entries of the one registry like every
// other, in their own header so a change here rebuilds only the header.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<json> notifications_inbox{"state.notifications_inbox", json::array(), list(), AddedByOwner};
inline const Setting<json> surveys_open{"state.surveys_open", json::array(), list(), AddedByOwner};

}  // namespace orvane::settings
