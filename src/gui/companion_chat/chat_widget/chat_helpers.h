// Small things the chat window's files share.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::chat {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// What a time label shows while it has no time to show.
inline constexpr char kNoTime[] = "--:--";

}  // namespace orvane::gui::chat
