// The chosen microphone, entries of the settings registry like those of
// settings.h (defined in settings.cpp, so every program registers them),
// declared apart so the few files that read them are all that see them.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The chosen microphone's clean name; empty: the system default.
extern const Setting<std::string> mic_device_name;
// The device index older versions saved, or null.
extern const Setting<json> mic_device_index;

}  // namespace orvane::settings
