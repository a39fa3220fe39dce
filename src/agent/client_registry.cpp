#include "agent/client_registry.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "agent/scopes.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/secure_random.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

constexpr const char* kMigrationDeferred = "local client migration deferred: this machine could not store the agent token";
constexpr const char* kMigrationFailed = "local client migration failed: %s";

bool has(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> without(std::vector<std::string> list, std::string_view item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    return list;
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The presented credential: trimmed, "bearer " (any case) and what follows
// it trimmed again.
std::string presented_token(std::string_view bearer) {
    std::string v = trim(bearer);
    if (v.size() >= 7 && to_lower_ascii(std::string_view(v).substr(0, 7)) == "bearer ") v = trim(std::string_view(v).substr(7));
    return v;
}

std::string stored_id(const json& entry) {
    if (!entry.is_object()) return {};
    auto it = entry.find("id");
    return it != entry.end() && it->is_string() ? trim(it->get<std::string>()) : std::string();
}

// The named scopes a client keeps across full access switching.
std::vector<std::string> kept_beside_all(const std::vector<std::string>& scopes) {
    std::vector<std::string> out;
    for (const std::string& s : scopes)
        if (std::find(SCOPES_KEPT_BESIDE_ALL.begin(), SCOPES_KEPT_BESIDE_ALL.end(), s) != SCOPES_KEPT_BESIDE_ALL.end())
            out.push_back(s);
    return out;
}

json scopes_json(const std::vector<std::string>& scopes) {
    json out = json::array();
    for (const std::string& s : scopes) out.push_back(s);
    return out;
}

bool is_true(const json& v) { return v.is_boolean() && v.get<bool>(); }

}  // namespace

// ------------------------------------------------------------------ reading

std::vector<LocalClient> LocalClientRegistry::stored_clients() const {
    const json list = settings::local_clients.get(config_);
    std::vector<LocalClient> out;
    for (const json& entry : list)
        if (auto c = LocalClient::from_dict(entry)) out.push_back(std::move(*c));
    return out;
}

std::vector<LocalClient> LocalClientRegistry::list_clients() const {
    std::vector<LocalClient> out = stored_clients();
    std::stable_sort(out.begin(), out.end(),
                     [](const LocalClient& a, const LocalClient& b) { return a.created < b.created; });
    return out;
}

void LocalClientRegistry::read_list(const std::function<void(const json& list)>& fn) const {
    config_.update_if([&](json& tree) {
        const json* list = nullptr;
        if (tree.is_object()) {
            auto state = tree.find(std::string(settings::local_clients.section()));
            if (state != tree.end() && state->is_object()) {
                auto it = state->find(std::string(settings::local_clients.key()));
                if (it != state->end() && it->is_array()) list = &*it;
            }
        }
        static const json none = json::array();
        fn(list ? *list : none);
        return false;
    });
}

std::optional<LocalClient> LocalClientRegistry::get(std::string_view client_id) const {
    const std::string id = trim(client_id);
    if (id.empty()) return std::nullopt;
    // Only the record asked for is read out of the list.
    std::optional<LocalClient> found;
    read_list([&](const json& list) {
        for (const json& entry : list) {
            if (stored_id(entry) != id) continue;
            found = LocalClient::from_dict(entry);
            return;
        }
    });
    return found;
}

TokenRead LocalClientRegistry::read_token(std::string_view client_id) const {
    const std::string id = trim(client_id);
    if (id.empty()) return {};
    return agent::read_token(id, fallback_tokens(config_));
}

std::string LocalClientRegistry::token_for(std::string_view client_id) const {
    const TokenRead r = read_token(client_id);
    return r.state == TokenState::Found ? r.token : std::string();
}

bool LocalClientRegistry::token_for_this_run_only(std::string_view client_id) const {
    const std::string id = trim(client_id);
    return !id.empty() && token_held_for_this_run(id);
}

std::optional<LocalClient> LocalClientRegistry::authenticate(std::string_view bearer) const {
    const std::string presented = presented_token(bearer);
    if (presented.empty() || !is_ascii(presented)) return std::nullopt;
    // The enabled clients, read in place: this runs with every request, so
    // no client record is copied but the one that matched.
    const auto enabled_id = [](const json& entry) -> std::string {
        std::string id = stored_id(entry);
        if (id.empty()) return {};
        const auto enabled = entry.find("enabled");
        return enabled == entry.end() || truthy(*enabled) ? id : std::string();
    };
    std::vector<std::pair<std::size_t, std::string>> enabled;
    read_list([&](const json& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (std::string id = enabled_id(list[i]); !id.empty()) enabled.emplace_back(i, std::move(id));
    });
    const json fallback = fallback_tokens(config_);
    const std::pair<std::size_t, std::string>* match = nullptr;
    // The visit never stops at a match: the time taken does not tell which
    // client matched or where it stands in the list.
    for (const auto& entry : enabled) {
        const TokenRead r = agent::read_token(entry.second, fallback, TokenReadAge::Recent);
        if (r.state != TokenState::Found) continue;
        if (constant_time_equal(r.token, presented)) match = &entry;
    }
    if (!match) return std::nullopt;
    // The record itself, unless the list changed in between (then the
    // caller is not known: the next call reads the list as it is).
    std::optional<LocalClient> client;
    read_list([&](const json& list) {
        if (match->first < list.size() && enabled_id(list[match->first]) == match->second)
            client = LocalClient::from_dict(list[match->first]);
    });
    return client;
}

std::optional<LocalClient> LocalClientRegistry::agent_client() const {
    for (LocalClient& c : list_clients()) {
        if (c.kind != KIND_AGENT) continue;
        // Another app's own client (Claude Desktop's) is never handed out as
        // the agent-access client.
        if (c.extra.contains(EXTRA_FOR_APP)) continue;
        return std::move(c);
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ writing

bool LocalClientRegistry::edit_list(const std::function<bool(json& list)>& fn) {
    return config_.update_if([&](json& tree) {
        if (!tree.is_object()) return false;
        const std::string state_key(settings::local_clients.section());
        const std::string list_key(settings::local_clients.key());
        auto state = tree.find(state_key);
        const bool state_ok = state != tree.end() && state->is_object();
        json* list = nullptr;
        if (state_ok) {
            auto it = state->find(list_key);
            if (it != state->end() && it->is_array()) list = &*it;
        }
        if (list) return fn(*list);
        // Nothing stored in the expected shape: an empty registry, written
        // only when something is added.
        json fresh = json::array();
        if (!fn(fresh)) return false;
        return settings::local_clients.put(tree, fresh);
    });
}

std::optional<LocalClient> LocalClientRegistry::edit(std::string_view client_id,
                                                     const std::function<bool(LocalClient&)>& fn) {
    const std::string id = trim(client_id);
    if (id.empty()) return std::nullopt;
    std::optional<LocalClient> result;
    edit_list([&](json& list) {
        for (json& entry : list) {
            if (stored_id(entry) != id) continue;
            std::optional<LocalClient> c = LocalClient::from_dict(entry);
            if (!c) return false;
            const bool changed = fn(*c);
            if (changed) entry = c->to_dict();
            result = std::move(c);
            return changed;
        }
        return false;
    });
    return result;
}

std::optional<LocalClient> LocalClientRegistry::replace(const LocalClient& client) {
    return edit(client.id, [&](LocalClient& c) {
        const json before = c.to_dict();
        c = LocalClient::make(c.id, client.name, client.kind, client.origin, client.scopes, client.created,
                              client.last_seen, client.enabled, client.extra);
        return c.to_dict() != before;
    });
}

std::pair<LocalClient, std::string> LocalClientRegistry::register_client(const std::string& name,
                                                                         const std::string& kind,
                                                                         const std::string& origin,
                                                                         const std::vector<std::string>& scopes,
                                                                         const std::string& token) {
    if (!valid_origin(trim(origin))) throw InvalidOrigin();
    std::vector<std::string> taken;
    for (const LocalClient& c : stored_clients()) taken.push_back(c.id);
    std::string id;
    do {
        id = new_client_id();
    } while (has(taken, id));
    std::string display = trim(name);
    if (display.empty()) display = UNNAMED_CLIENT_NAME;
    LocalClient client = LocalClient::make(id, display, kind, origin, scopes, now(), 0, true);
    std::string secret = trim(token);
    if (secret.empty()) secret = new_token();
    // The token is stored before the record exists: a record never stands
    // without its token.
    store_token(config_, id, secret);
    edit_list([&](json& list) {
        list.push_back(client.to_dict());
        return true;
    });
    log::infof("local client registered: %s (kind %s)", client.id, client.kind);
    return {client, secret};
}

bool LocalClientRegistry::revoke(std::string_view client_id) {
    const std::string id = trim(client_id);
    if (id.empty()) return false;
    int removed = 0;
    edit_list([&](json& list) {
        for (auto it = list.begin(); it != list.end();) {
            if (stored_id(*it) == id) {
                it = list.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed > 0;
    });
    if (!removed) return false;
    forget_token(config_, id);
    log::infof("local client revoked: %s", id);
    return true;
}

std::string LocalClientRegistry::reissue_token(std::string_view client_id) {
    const std::optional<LocalClient> c = get(client_id);
    if (!c) return {};
    std::string token = new_token();
    store_token(config_, c->id, token);
    log::infof("local client token reissued: %s", c->id);
    return token;
}

std::optional<LocalClient> LocalClientRegistry::set_scopes(std::string_view client_id,
                                                           const std::vector<std::string>& scopes) {
    const std::vector<std::string> clean = normalize_scopes(scopes);
    return edit(client_id, [&](LocalClient& c) {
        if (c.scopes == clean) return false;
        c.scopes = clean;
        return true;
    });
}

std::optional<LocalClient> LocalClientRegistry::set_full_access(std::string_view client_id, bool on) {
    auto result = edit(client_id, [&](LocalClient& c) {
        const std::vector<std::string> current = c.clean_scopes();
        const std::vector<std::string> named = kept_beside_all(current);
        const bool full = has(current, SCOPE_ALL);
        if (on) {
            if (full) return false;
            c.extra[EXTRA_PRIOR_SCOPES] = scopes_json(without(current, SCOPE_PLANNING));
            std::vector<std::string> next{std::string(SCOPE_ALL)};
            next.insert(next.end(), named.begin(), named.end());
            c.scopes = normalize_scopes(next);
            return true;
        }
        // A client without full access has nothing to give back: turning it
        // "off" must not replace the grant it holds.
        if (!full) return false;
        std::vector<std::string> prior;
        if (c.extra.contains(EXTRA_PRIOR_SCOPES)) {
            prior = without(normalize_scopes(c.extra[EXTRA_PRIOR_SCOPES]), SCOPE_PLANNING);
            c.extra.erase(EXTRA_PRIOR_SCOPES);
        }
        if (prior.empty()) prior.push_back(std::string(SCOPE_READ));
        prior.insert(prior.end(), named.begin(), named.end());
        c.scopes = normalize_scopes(prior);
        return true;
    });
    if (result) log::infof("local client full access: %s %s", result->id, on ? "on" : "off");
    return result;
}

std::optional<LocalClient> LocalClientRegistry::set_planning(std::string_view client_id, bool on) {
    return edit(client_id, [&](LocalClient& c) {
        const json before = c.to_dict();
        std::vector<std::string> next = without(c.clean_scopes(), SCOPE_PLANNING);
        if (on) next.push_back(std::string(SCOPE_PLANNING));
        c.scopes = normalize_scopes(next);
        // Planning granted again later starts with plans waiting for a yes.
        if (!on) c.extra.erase(EXTRA_PLANS_WITHOUT_ASKING);
        return c.to_dict() != before;
    });
}

std::optional<LocalClient> LocalClientRegistry::set_plans_without_asking(std::string_view client_id, bool on) {
    return edit(client_id, [&](LocalClient& c) {
        if (!on) return c.extra.erase(EXTRA_PLANS_WITHOUT_ASKING) > 0;
        auto flag = c.extra.find(EXTRA_PLANS_WITHOUT_ASKING);
        if (!c.can_plan() || (flag != c.extra.end() && is_true(*flag))) return false;
        c.extra[EXTRA_PLANS_WITHOUT_ASKING] = true;
        return true;
    });
}

std::optional<LocalClient> LocalClientRegistry::set_enabled(std::string_view client_id, bool enabled) {
    auto result = edit(client_id, [&](LocalClient& c) {
        if (c.enabled == enabled) return false;
        c.enabled = enabled;
        return true;
    });
    if (result) log::infof("local client %s switched %s", result->id, enabled ? "on" : "off");
    return result;
}

std::optional<LocalClient> LocalClientRegistry::set_origin(std::string_view client_id, const std::string& origin) {
    const std::string pin = trim(origin);
    if (!valid_origin(pin)) throw InvalidOrigin();
    return edit(client_id, [&](LocalClient& c) {
        if (c.origin == pin) return false;
        c.origin = pin;
        return true;
    });
}

void LocalClientRegistry::touch(std::string_view client_id) {
    const double t = now();
    edit(client_id, [&](LocalClient& c) {
        if (t - c.last_seen < TOUCH_INTERVAL_SECONDS) return false;
        c.last_seen = t;
        return true;
    });
}

std::string LocalClientRegistry::agent_token(bool create) {
    if (const std::optional<LocalClient> c = agent_client()) {
        const TokenRead r = read_token(c->id);
        if (r.state == TokenState::Found) return r.token;
        // Only a confirmed absence earns a new token: a store that could not
        // be read may still hold the one the agent uses.
        if (create && r.state == TokenState::Missing) return reissue_token(c->id);
        return {};
    }
    if (!create) return {};
    return register_client(AGENT_CLIENT_NAME, std::string(KIND_AGENT), {}, {std::string(SCOPE_ALL)}).second;
}

// ------------------------------------------------------------------ migration

std::optional<LocalClient> LocalClientRegistry::ensure_migrated() {
    // Request threads and the GUI thread may ask at once: one migration at a
    // time, so two callers never mint two agent-access clients.
    static std::mutex migration_mu;
    std::unique_lock lock(migration_mu);
    if (settings::local_clients_migrated.get(config_)) return agent_client();
    const std::string legacy = trim(settings::mcp_token.get(config_));

    const auto finish = [&](bool empty_legacy) {
        config_.update_if([&](json& tree) {
            if (!tree.is_object()) return false;
            if (empty_legacy && !settings::mcp_token.put(tree, "")) return false;
            return settings::local_clients_migrated.put(tree, true);
        });
    };

    // The move of a legacy token calls the store: where that may not wait
    // (the GUI thread) it goes to the credential worker, which holds the
    // configuration for it (the program stops that worker before its
    // configuration goes).
    if (!legacy.empty() && !cred_may_wait_here()) {
        lock.unlock();
        cred_in_background([self = config_.handle()] {
            self.run([](ConfigManager& config) { LocalClientRegistry(config).ensure_migrated(); });
        });
        return agent_client();
    }

    if (!legacy.empty()) {
        if (std::optional<LocalClient> known = authenticate(legacy)) {
            finish(true);
            return known;
        }
        // The migration completes only when the credential store itself took
        // the legacy token: a copy held for this run would be gone at the
        // next start, and the agent configured with it locked out.
        const std::string id = [&] {
            std::vector<std::string> taken;
            for (const LocalClient& c : stored_clients()) taken.push_back(c.id);
            std::string candidate;
            do {
                candidate = new_client_id();
            } while (has(taken, candidate));
            return candidate;
        }();
        if (!cred_put(credential_user(id), legacy, kLocalClientTokenLabel)) {
            cred_delete(credential_user(id));
            log::warning(kMigrationDeferred);
            return std::nullopt;
        }
        const LocalClient client =
            LocalClient::make(id, AGENT_CLIENT_NAME, std::string(KIND_AGENT), {}, {std::string(SCOPE_ALL)}, now(), 0, true);
        edit_list([&](json& list) {
            list.push_back(client.to_dict());
            return true;
        });
        finish(true);
        log::infof("local client migration: the legacy agent token now belongs to %s", client.id);
        return client;
    }

    // Nothing to move.  No client is made for agent access here: its token
    // is made when the person first copies the connect command, so nothing
    // reaches the credential store before agent access is used.
    finish(false);
    return agent_client();
}

std::shared_ptr<LocalClientRegistry> get_registry(ConfigManager& config, bool migrate) {
    auto registry = std::make_shared<LocalClientRegistry>(config);
    if (!migrate) return registry;
    try {
        registry->ensure_migrated();
    } catch (const std::exception& e) {
        log::warningf(kMigrationFailed, e.what());
    } catch (...) {
        log::warningf(kMigrationFailed, "unknown error");
    }
    try {
        registry->ensure_extension_grants();
    } catch (const std::exception&) {
        log_caught("local client registry: browser grant upgrade");
    }
    try {
        move_fallback_tokens_once(config);
    } catch (const std::exception& e) {
        log::warningf("local client token move failed: %s", e.what());
    } catch (...) {
        log::warning("local client token move failed");
    }
    return registry;
}

}  // namespace orvane::agent
