// The default configuration tree: what a fresh config.json holds, built from
// the settings registry (core/settings.h) in its order.
//
// Entries that other code owns (`state`, `clock`, `dns_filter`, ...) are not
// in it: they appear in config.json only once their owner first writes them.
#pragma once

#include "core/json.h"
#include "core/settings.h"

namespace orvane {

// The default tree (nine top-level entries).  Callers copy it.
const json& default_config();

}  // namespace orvane
