// The nudge window's and the nudge chat's one text helper: the backend's
// UTF-8 strings as QStrings. Shared here rather than defined in each file,
// so the two can build together in one translation unit.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::overlay {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orvane::gui::overlay
