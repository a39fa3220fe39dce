// The signed-in account: its e-mail in config.json (no secret, shown by the
// interface) and its session token in the credential store.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace orvane {

class ConfigManager;

// Stores the e-mail and the token.  True when the token is in the credential
// store, or held in memory for this run because the store refused it.
bool save_session(ConfigManager& config, const std::string& email, const std::string& token);

// (e-mail, token), or nothing when no token is in the store, in memory or in
// a plain-text copy.  Moves a plain-text copy into a working store.
std::optional<std::pair<std::string, std::string>> load_session(ConfigManager& config);

// Signs out locally: blanks the e-mail, forgets the token everywhere.  Never throws.
void clear_session(ConfigManager& config);

// Forgets the token held in memory, as a restart would (tests).
void forget_session_memory();

}  // namespace orvane
