// Every setting the AI engine reads, in one place: the key, its default and
// how a stored value is read.  Values are read at the moment of use, never
// kept.
#pragma once

#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::ai::settings {

// The backend service's built-in address, used when `zuveve_backend_url` is
// empty.  Every backend client of the program reads it as its default.
const char* default_hosted_backend_url();
// The key a legacy proxy gets while nobody is signed in.  It is no secret of
// the person's, but it is still never logged.
const char* default_legacy_proxy_key();

// `auth_mode` trimmed; "hosted" when it is missing or not a text, and an
// empty text when it was stored empty.
std::string auth_mode(const ConfigManager& config);
// `zuveve_backend_url` trimmed, without a trailing "/"; empty when not set
// or not an address a backend client may use (auth::backend_override_ok).
std::string backend_url(const ConfigManager& config);
// The setting `hosted_backend_url` (trimmed, without a trailing "/"), else
// the built-in address.
std::string hosted_backend_url(const ConfigManager& config);
// The setting `legacy_proxy_key`, else the built-in key.
std::string legacy_proxy_key(const ConfigManager& config);

}  // namespace orvane::ai::settings
