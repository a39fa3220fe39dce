#include "sync/sync_switch.h"

namespace orvane::sync {

const settings::Setting<bool> SYNC_ENABLED{"settings.sync_enabled", false, settings::truth(),
                                           settings::AddedByOwner};

}  // namespace orvane::sync
