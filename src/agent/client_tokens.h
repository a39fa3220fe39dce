// Where the tokens of local clients live: each in an entry of its own in the
// OS credential store (service "Vardenne", user "local_client_" + id).  When
// the store will not take one, the token is held in memory for this run
// only; it is never written to config.json.  An earlier version kept refused
// tokens in config.json under `local_client_tokens`: that map is only read,
// and its entries move into the store once a run.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

inline constexpr std::string_view LOCAL_CLIENT_USER_PREFIX = "local_client_";
// 24 random bytes in unpadded URL-safe Base64.
inline constexpr std::size_t TOKEN_BYTES = 24;
inline constexpr std::size_t TOKEN_LENGTH = 32;

// The credential-store user name of a client.
std::string credential_user(std::string_view client_id);
// A new token: 32 characters of unpadded URL-safe Base64 from 24 secure random bytes.
std::string new_token();
// A new client id: "cl_" followed by 8 lowercase hexadecimal digits.
std::string new_client_id();

enum class TokenState {
    Found,    // the token is in `token`
    Missing,  // confirmed: no entry in the store, no copy in memory or in the old map
    Unknown,  // the store could not be read and no copy is held elsewhere
};

struct TokenRead {
    TokenState state = TokenState::Missing;
    std::string token;
    // Unknown because the keyring has not answered yet (GUI thread).
    bool waiting = false;
};

// The plain-text map an earlier version left (a copy; an empty object when
// absent or not a mapping).
json fallback_tokens(const ConfigManager& config);

// How long the token check of a request takes a token the credential store
// gave as it stands, without asking the store again.  The store is the
// keyring, over a bus: asked for every client on every request, one
// request cost milliseconds per client.  The program's own writes and
// removals are seen at once; only a change made outside it waits this long.
inline constexpr double TOKEN_READ_SECONDS = 60;

// Fresh asks the store; Recent may answer with what the store gave less
// than TOKEN_READ_SECONDS ago (the token check of every request).
enum class TokenReadAge { Fresh, Recent };

// A client's token.  A copy held for this run wins, since it exists only
// because the store refused that newer token; then the store; the old
// plain-text map comes last.
TokenRead read_token(std::string_view client_id, const json& fallback_map, TokenReadAge age = TokenReadAge::Fresh);

// Stores a token for a client.  True when the credential store took it.  On
// refusal the token is held in memory for this run (one warning a run) and a
// different value left in the store is removed, so the old token stops
// working.  Either way an old plain-text copy of this client is dropped.
// On the GUI thread with the credential service the write goes on in the
// background (false), the token held in memory until the store has it.
bool store_token(ConfigManager& config, std::string_view client_id, const std::string& token);

// Forgets a client's token everywhere (errors ignored).
void forget_token(ConfigManager& config, std::string_view client_id);

// True when the client's token is held in memory for this run only.
bool token_held_for_this_run(std::string_view client_id);
// True while the write of the client's token waits for the keyring.
bool token_write_waiting(std::string_view client_id);

// Removes one entry of the old plain-text map; the key itself goes when its
// last entry does, and then leftover copies of config.json are swept.
// Failures are swallowed.
void drop_fallback_entry(ConfigManager& config, std::string_view client_id);

// Moves every entry of the old plain-text map into the credential store.  An
// entry leaves the map only once the store holds a token for that client; a
// store that cannot be read or will not take it leaves the entry readable.
void move_fallback_tokens(ConfigManager& config);
// The same, at most once per process; answers whether it ran now.
bool move_fallback_tokens_once(ConfigManager& config);

// Forgets every token held in memory for this run and every read of the
// store (the local wipe).
void drop_tokens_held_for_this_run();

// That, and the once-a-run marks, as a new run would (tests).
void forget_token_memory();

}  // namespace orvane::agent
