// The text conversion the calendar's files share.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::calendar_view {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orvane::gui::calendar_view
