// What dictation needs of the account: the access token of the signed-in
// account and the backend's address.  The account area owns how the token
// is obtained; the program makes a source that reads it and lends it to
// every recording (SpeechOptions::services).
#pragma once

#include <functional>
#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::dictation {

// Answers the signed-in account's access token, empty when nobody is
// signed in.  Called on the speech worker's threads.
using TokenSource = std::function<std::string()>;

// The token now; empty when there is no source, no account or the source
// failed.  Never logged: callers log only whether one is set.
std::string access_token(const TokenSource& source);

// The backend's base address as every backend client forms it
// (auth::backend_base_url); empty with no configuration.
std::string cloud_backend_url(const ConfigManager* config);

}  // namespace orvane::dictation
