// The interface scale, set before the application object exists (Qt reads
// QT_SCALE_FACTOR only then), from config.json read as plain JSON because
// the configuration manager does not exist yet.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace orvane::gui::shell {

// The factor for a stored ui_scale (compared lower-cased): "large" 1.15,
// "larger" 1.30, anything else none.
std::optional<std::string> scale_factor_for(const std::string& ui_scale);

// The whole file as JSON; an empty object when there is no file or it
// cannot be parsed.
json read_raw_config(const std::string& path);

// Reads the scale from the raw configuration and sets QT_SCALE_FACTOR
// when a factor applies (logging "UI scale: %s (QT_SCALE_FACTOR=%s)");
// answers the factor set.  A failure logs "UI scale read skipped: %s".
std::optional<std::string> apply_ui_scale(const json& raw_config);

}  // namespace orvane::gui::shell
