// The Rera's stored panel drags, an entry of the settings registry like
// those of settings.h (defined in settings.cpp, so every program registers
// it), declared apart so the few files that read it are all that see it.
// The key keeps its older name.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// Panel name -> [dx, dy] in whole pixels; empty by default.
extern const Setting<json> helm_offsets;

}  // namespace orvane::settings
