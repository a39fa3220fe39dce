// The one sentence every chat surface shows when the companion cannot
// answer, chosen by how the person reaches the model.
#pragma once

#include <QString>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui {

inline constexpr char kUnavailableHosted[] = "Sign in to your Orvane account on the Account tab to talk to your companion.";
inline constexpr char kUnavailableOwnKey[] = "Add your Anthropic API key in Settings to talk to your companion.";

// By auth_mode (hosted when missing, empty or unreadable): the sign-in
// sentence, else the API key sentence.
QString ai_unavailable_message(const ConfigManager* config);

}  // namespace orvane::gui
