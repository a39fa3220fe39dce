// The sync switch of Settings ("settings.sync_enabled", off on every
// install): written only by the switch.  Nothing uploads before it is on
// and the person said yes (consent.h).
#pragma once

#include "core/settings.h"

namespace orvane::sync {

extern const settings::Setting<bool> SYNC_ENABLED;

}  // namespace orvane::sync
