// Pages of the outside world the program opens in the browser: the model
// vendor's key console, the product's privacy policy and its terms.  Each
// is an https address; blank reads as the built-in one.  Entries of the
// one registry like every other, in their own header so a change here
// rebuilds only their readers.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<std::string> api_key_console_url{
    "settings.api_key_console_url", "https://console.anthropic.com/settings/keys", text(), AddedByOwner};
inline const Setting<std::string> privacy_policy_url{"settings.privacy_policy_url", "https://orvane.app/privacy",
                                                     text(), AddedByOwner};
inline const Setting<std::string> terms_url{"settings.terms_url", "https://orvane.app/terms", text(), AddedByOwner};

}  // namespace orvane::settings
