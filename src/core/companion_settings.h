// Which entries of the settings registry the companion may change for the
// person (a set_setting change), and in which form.  The list names the
// registry's own handles: what the person could change in Settings, never
// a credential, an address, sync, the pause switches or the monitor's own
// cadence (how often it looks, how far apart nudges are).
#pragma once

#include "core/json.h"
#include "core/settings.h"

namespace orvane::settings {

// True for the entries the companion may set.
bool companion_settable(const Entry& entry);

// Whether a value from outside is of the entry's kind and within its range
// as given: a switch takes true or false; a number a number that reads back
// unchanged (nothing clamped, a whole number for a count, one of the
// choices where there are choices); a text a text that reads back as it
// is; a list or mapping the same kind as the default.
bool companion_accepts(const Entry& entry, const json& value);

}  // namespace orvane::settings
