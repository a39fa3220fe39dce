// The default configuration tree: every top-level entry, every setting and
// its default, in the order config.json is written.
#pragma once

#include "core/json.h"

namespace orvane {

// The default tree (nine top-level entries).  Callers copy it.
const json& default_config();

}  // namespace orvane
