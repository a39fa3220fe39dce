// The selection actions popup's memory, an entry of the settings registry
// like those of settings.h (defined in settings.cpp, so every program
// registers it), declared apart so the few files that read it see it.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The last instruction run from the selection actions popup, offered again
// the next time (also after a restart); empty until one has run.
extern const Setting<std::string> last_selection_instruction;

}  // namespace orvane::settings
