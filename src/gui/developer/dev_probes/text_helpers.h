// The one text helper the probes all need: the backend's UTF-8 strings as
// the QStrings their dialogs show. Shared here rather than defined in each
// file, so the files can build together in one translation unit.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::dev_probes {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orvane::gui::dev_probes
