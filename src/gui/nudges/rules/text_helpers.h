// The text helper the rules page's files all share: the rule and category
// stores' UTF-8 strings as QStrings. Shared here rather than defined in
// each file, so the files can build together in one translation unit.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::rules {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orvane::gui::rules
