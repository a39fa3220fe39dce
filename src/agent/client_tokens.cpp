#include "agent/client_tokens.h"

#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/plaintext_sweep.h"
#include "core/secure_random.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

std::mutex g_memory_mu;
std::map<std::string, std::string, std::less<>> g_memory;  // client id -> token, this run only
std::atomic<bool> g_moved_back{false};
std::atomic<bool> g_warned_left_in_map{false};

std::string memory_token(std::string_view id) {
    std::lock_guard lock(g_memory_mu);
    auto it = g_memory.find(id);
    return it == g_memory.end() ? std::string() : it->second;
}

void set_memory_token(std::string_view id, const std::string& token) {
    std::lock_guard lock(g_memory_mu);
    if (token.empty()) {
        auto it = g_memory.find(id);
        if (it != g_memory.end()) g_memory.erase(it);
    } else {
        g_memory[std::string(id)] = token;
    }
}

// Tokens as the credential store last gave them, by client id, with when.
// Every request checks the token of every enabled client, and the store is
// the keyring, over a bus: asked each time, one request cost milliseconds
// per client.  The program's own writes keep this true at once; a change
// made outside the program is seen within TOKEN_READ_SECONDS.
struct StoreRead {
    std::string token;
    double at = 0;
};
std::mutex g_reads_mu;
std::map<std::string, StoreRead, std::less<>> g_reads;

std::string recent_store_read(std::string_view id) {
    std::lock_guard lock(g_reads_mu);
    auto it = g_reads.find(id);
    if (it == g_reads.end()) return {};
    if (monotonic_now() - it->second.at >= TOKEN_READ_SECONDS) {
        g_reads.erase(it);
        return {};
    }
    return it->second.token;
}

void note_store_read(std::string_view id, const std::string& token) {
    std::lock_guard lock(g_reads_mu);
    if (token.empty()) {
        auto it = g_reads.find(id);
        if (it != g_reads.end()) g_reads.erase(it);
    } else {
        g_reads[std::string(id)] = StoreRead{token, monotonic_now()};
    }
}

std::string fallback_value(const json& map, std::string_view id) {
    if (!map.is_object()) return {};
    auto it = map.find(id);
    return it != map.end() && it->is_string() ? trim(it->get<std::string>()) : std::string();
}

}  // namespace

std::string credential_user(std::string_view client_id) {
    return std::string(LOCAL_CLIENT_USER_PREFIX) + std::string(client_id);
}

std::string new_token() { return base64url_unpadded(secure_random_bytes(TOKEN_BYTES)); }

std::string new_client_id() { return "cl_" + secure_random_hex(8); }

json fallback_tokens(const ConfigManager& config) {
    return settings::local_client_tokens.get(config);
}

TokenRead read_token(std::string_view client_id, const json& fallback_map, TokenReadAge age) {
    TokenRead r;
    if (std::string held = memory_token(client_id); !held.empty()) {
        r.state = TokenState::Found;
        r.token = std::move(held);
        return r;
    }
    if (age == TokenReadAge::Recent) {
        if (std::string recent = recent_store_read(client_id); !recent.empty()) {
            r.state = TokenState::Found;
            r.token = std::move(recent);
            return r;
        }
    }
    const CredRead stored = cred_read(credential_user(client_id));
    if (stored.ok()) {
        if (std::string t = trim(stored.value); !t.empty()) {
            note_store_read(client_id, t);
            r.state = TokenState::Found;
            r.token = std::move(t);
            return r;
        }
    }
    // Confirmed gone from the store: an earlier read of it stands no more.
    if (!stored.failed()) note_store_read(client_id, {});
    if (std::string old = fallback_value(fallback_map, client_id); !old.empty()) {
        r.state = TokenState::Found;
        r.token = std::move(old);
        return r;
    }
    r.state = stored.failed() ? TokenState::Unknown : TokenState::Missing;
    r.waiting = stored.waiting;
    return r;
}

bool store_token(ConfigManager& config, std::string_view client_id, const std::string& token) {
    const std::string user = credential_user(client_id);
    const std::string id(client_id);
    // Held in memory until the store has it.
    note_store_read(client_id, {});
    set_memory_token(client_id, token);
    drop_fallback_entry(config, client_id);
    const CredWrite w = cred_write(user, token, kLocalClientTokenLabel, kVardenneService, [id, user, token](bool stored) {
        if (stored) {
            note_store_read(id, trim(token));
            std::lock_guard lock(g_memory_mu);
            auto it = g_memory.find(id);
            // A newer token given meanwhile is the one still held.
            if (it != g_memory.end() && it->second == token) g_memory.erase(it);
            return;
        }
        warn_kept_in_memory_once(CredentialKind::LocalClientToken);
        // An older token of this client left in the store must stop working.
        forget_a_poisoned_entry(user, token, kLocalClientTokenLabel);
    });
    return w == CredWrite::Stored;
}

void forget_token(ConfigManager& config, std::string_view client_id) {
    cred_delete(credential_user(client_id));
    note_store_read(client_id, {});
    set_memory_token(client_id, {});
    drop_fallback_entry(config, client_id);
}

bool token_held_for_this_run(std::string_view client_id) {
    return !memory_token(client_id).empty() && !token_write_waiting(client_id);
}

bool token_write_waiting(std::string_view client_id) { return cred_writing(credential_user(client_id)); }

void drop_fallback_entry(ConfigManager& config, std::string_view client_id) {
    try {
        bool key_removed = false;
        config.update_if([&](json& tree) {
            if (!tree.is_object()) return false;
            auto map = tree.find(std::string(settings::local_client_tokens.key()));
            if (map == tree.end() || !map->is_object()) return false;
            auto entry = map->find(client_id);
            if (entry == map->end()) return false;
            map->erase(entry);
            if (map->empty()) {
                tree.erase(map);
                key_removed = true;
            }
            return true;
        });
        if (key_removed) sweep_config_copies(config.path(), std::string(settings::local_client_tokens.key()), std::string(kLocalClientTokenLabel));
    } catch (const std::exception& e) {
        log::warningf("could not drop a plain-text local client token: %s", e.what());
    } catch (...) {
        log::warning("could not drop a plain-text local client token");
    }
}

void move_fallback_tokens(ConfigManager& config) {
    // It reads and writes the store: on the credential worker when there is
    // one.  The configuration is held only for its own short steps, never
    // across a call of the store.
    cred_in_background([self = config.handle()] {
        json map;
        if (!self.run([&](ConfigManager& c) { map = fallback_tokens(c); })) return;
        const auto drop = [&self](const std::string& id) {
            self.run([&](ConfigManager& c) { drop_fallback_entry(c, id); });
        };
        std::vector<std::string> ids;
        for (auto it = map.begin(); it != map.end(); ++it) ids.push_back(it.key());
        int moved = 0, left = 0;
        for (const std::string& id : ids) {
            const std::string token = fallback_value(map, id);
            if (token.empty()) {
                // Nothing usable to move: the entry holds no token.
                drop(id);
                continue;
            }
            const std::string user = credential_user(id);
            const CredRead stored = cred_read(user);
            if (stored.ok() && !trim(stored.value).empty()) {
                // The stored value is the one in use.
                drop(id);
                ++moved;
                continue;
            }
            if (stored.failed()) {
                // What the store holds is unknown: the plain-text copy stays readable.
                ++left;
                continue;
            }
            if (cred_put(user, token, kLocalClientTokenLabel)) {
                drop(id);
                ++moved;
            } else {
                ++left;
                forget_a_poisoned_entry(user, token, kLocalClientTokenLabel);
            }
        }
        if (moved) log::infof("local client tokens: moved %d out of config.json into the credential store", moved);
        if (left && !g_warned_left_in_map.exchange(true))
            log::warningf("local client tokens: %d still in config.json from an earlier version, because this "
                          "machine's credential store would not take them; they move in at a later start",
                          left);
    });
}

bool move_fallback_tokens_once(ConfigManager& config) {
    if (g_moved_back.exchange(true)) return false;
    move_fallback_tokens(config);
    return true;
}

void drop_tokens_held_for_this_run() {
    {
        std::lock_guard lock(g_memory_mu);
        g_memory.clear();
    }
    std::lock_guard lock(g_reads_mu);
    g_reads.clear();
}

void forget_token_memory() {
    drop_tokens_held_for_this_run();
    g_moved_back = false;
    g_warned_left_in_map = false;
}

}  // namespace orvane::agent
