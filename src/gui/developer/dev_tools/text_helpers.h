// The text helper the developer section's files all spell their words
// with: a UTF-8 literal or one of the backend's strings as a QString.
// Shared here rather than defined in each file, so the files can build
// together in one translation unit.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::dev_tools {

inline QString q(const char* s) { return QString::fromUtf8(s); }
inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orvane::gui::dev_tools
