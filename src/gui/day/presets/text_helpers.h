// The text helpers the preset dialogs share: the stores' UTF-8 strings as
// QStrings, and a stored text or its fallback when it is empty. Shared here
// rather than defined in each file, so the files can build together in one
// translation unit.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::presets {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

inline std::string or_default(const std::string& value, const char* fallback) {
    return value.empty() ? fallback : value;
}

}  // namespace orvane::gui::presets
