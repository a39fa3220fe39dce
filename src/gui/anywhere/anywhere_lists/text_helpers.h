// The text conversion the snippet lists share.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::anywhere {

inline QString from(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orvane::gui::anywhere
