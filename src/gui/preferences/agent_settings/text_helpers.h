// The text conversions the agent access section's files share.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace orvane::gui::agent_settings {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// What a caught failure says, for the log.
inline const char* what_of(const std::exception& e) { return e.what(); }

}  // namespace orvane::gui::agent_settings
