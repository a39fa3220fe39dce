// The local client registry: which pieces of software on this computer may
// drive the program through agent access, and how much of it each may use.
//
// The client records live in config.json under state.local_clients (none of
// it is secret); each token lives in the credential store (client_tokens.h).
// The registry holds only the configuration object and re-reads the list on
// every call, so a revoke or a switch-off takes effect on the very next
// request whoever holds a registry.  Every read-modify-write of the list is
// one update under the configuration's lock, so a stamp written from a
// request thread can never bring back a revoked client or undo a switch-off
// or a narrowing made on the GUI thread.  Credential-store calls are made
// outside that lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/client_tokens.h"
#include "agent/local_client.h"
#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

inline constexpr const char* AGENT_CLIENT_NAME = "Agent access (Claude Code)";
inline constexpr const char* UNNAMED_CLIENT_NAME = "Unnamed client";
inline constexpr double TOUCH_INTERVAL_SECONDS = 60;
inline constexpr const char* INVALID_ORIGIN_ERROR =
    "a pinned origin has to be one exact origin, with no wildcards";


// Raised by register_client and set_origin for a pin that is not one exact origin.
class InvalidOrigin : public std::invalid_argument {
public:
    InvalidOrigin() : std::invalid_argument(INVALID_ORIGIN_ERROR) {}
};

class LocalClientRegistry {
public:
    explicit LocalClientRegistry(ConfigManager& config) : config_(config) {}
    virtual ~LocalClientRegistry() = default;

    ConfigManager& config() const { return config_; }

    // Every client, ordered by `created` (ties keep the stored order).
    std::vector<LocalClient> list_clients() const;
    // A copy of one client; nothing for a blank or unknown id.
    std::optional<LocalClient> get(std::string_view client_id) const;
    // Writes a changed client over the stored record with its id; nothing
    // when the id is gone.
    std::optional<LocalClient> replace(const LocalClient& client);

    // The client's token; empty when this machine holds none (or the store
    // could not be read).
    std::string token_for(std::string_view client_id) const;
    // The same with the reason for an empty answer kept apart.
    TokenRead read_token(std::string_view client_id) const;
    // True when this client's token is held for this run only (the credential
    // store would not take it), so Settings can say so.
    bool token_for_this_run_only(std::string_view client_id) const;

    // The enabled client whose token matches the presented value ("Bearer "
    // in any case, or the bare token), or nothing.  Every enabled client's
    // token is read and compared in constant time, whatever matches.
    std::optional<LocalClient> authenticate(std::string_view bearer) const;

    // (client, token); throws InvalidOrigin.  The only time a caller is
    // handed a new token unasked.
    std::pair<LocalClient, std::string> register_client(const std::string& name,
                                                        const std::string& kind = "agent",
                                                        const std::string& origin = {},
                                                        const std::vector<std::string>& scopes = {},
                                                        const std::string& token = {});
    bool revoke(std::string_view client_id);
    // A new token for an existing client; empty when there is no such client.
    std::string reissue_token(std::string_view client_id);

    std::optional<LocalClient> set_scopes(std::string_view client_id, const std::vector<std::string>& scopes);
    std::optional<LocalClient> set_full_access(std::string_view client_id, bool on);
    std::optional<LocalClient> set_planning(std::string_view client_id, bool on);
    std::optional<LocalClient> set_plans_without_asking(std::string_view client_id, bool on);
    std::optional<LocalClient> set_enabled(std::string_view client_id, bool enabled);
    // Throws InvalidOrigin.
    std::optional<LocalClient> set_origin(std::string_view client_id, const std::string& origin);
    // Stamps last_seen, at most once a minute per client.
    void touch(std::string_view client_id);

    // The agent-access client: the first of kind "agent" by creation time
    // that is not another app's own client (extra.for_app).
    std::optional<LocalClient> agent_client() const;
    // Its token.  With create, a missing client is registered, and one whose
    // token is confirmed gone from this machine gets a new token.
    std::string agent_token(bool create = false);

    // The one-time move from the single legacy agent token; the agent-access
    // client, or nothing when it had to wait.
    std::optional<LocalClient> ensure_migrated();

    // ------------------------------------------------ browsers (browser_clients.cpp)
    // Records a browser's version, its own switches and the report and
    // collect stamps; writes only on a change or a stamp at least a minute
    // old.  `now` 0 means the current time.
    std::optional<LocalClient> note_browser(std::string_view client_id, const std::string& version = {},
                                            const json& state = json(), bool reported = false,
                                            bool collected = false, double now = 0);
    // Clients of kind "extension" pinned to the product's extension (current
    // or earlier store id), in list order.
    std::vector<LocalClient> browser_clients() const;
    std::optional<LocalClient> extension_client() const;
    std::optional<LocalClient> browser_for_install(std::string_view install_id) const;
    // The first unclaimed browser client whose token can be read.
    std::optional<LocalClient> pairing_slot() const;
    // A free activity source for the name; whether a source is another client's.
    std::string unique_source(std::string_view base, std::string_view exclude_id = {}) const;
    bool source_taken(std::string_view source, std::string_view exclude_id = {}) const;
    // The client claimed for that install, or nothing when refused (the
    // token belongs to another copy of the extension).  One locked update:
    // of two copies racing for one unclaimed token exactly one wins.
    std::optional<LocalClient> claim_browser(std::string_view client_id, std::string_view install_id,
                                             std::string_view browser = {});
    std::optional<LocalClient> rename_browser(std::string_view client_id, std::string_view name);
    std::optional<LocalClient> set_browser_character(std::string_view client_id, const json& character);
    // Activity source -> character, for browsers with both.
    std::map<std::string, std::string> browser_characters() const;
    struct BrowserCode {
        LocalClient client;
        std::string token;
        bool is_new = false;
    };
    // The code for the next browser: the waiting slot's token again, or a
    // new slot once the last one was claimed (or with reset).  Nothing when
    // the token store refused everything.
    BrowserCode connect_browser(bool reset = false);
    std::pair<LocalClient, std::string> connect_extension(bool reset = false);
    // Every browser client re-pinned to the current store id and brought up
    // to the current grant; the first of them.
    std::vector<LocalClient> ensure_extension_grants();
    std::optional<LocalClient> ensure_extension_grant();

protected:
    // Runs fn on a copy of the first record with that id under the
    // configuration's lock and writes it back when fn answers true.  Answers
    // the client as it stands afterwards, or nothing for an unknown id.
    std::optional<LocalClient> edit(std::string_view client_id, const std::function<bool(LocalClient&)>& fn);
    // Runs fn on the live list under the configuration's lock (an empty list
    // when none is stored, written only when fn answers true).
    bool edit_list(const std::function<bool(json& list)>& fn);
    // The stored list as clients, in stored order.
    std::vector<LocalClient> stored_clients() const;
    // Runs fn on the stored list in place under the configuration's lock
    // (an empty list when none is stored): nothing copied, nothing written.
    void read_list(const std::function<void(const json& list)>& fn) const;

private:
    ConfigManager& config_;
};

// A registry of that configuration (a fresh one each call; it holds only
// the configuration).  With `migrate`, also runs the one-time migration and,
// once a run, the move of old plain-text tokens into the credential store;
// failures are logged and never reach the caller.  Without it nothing is
// minted or written.
std::shared_ptr<LocalClientRegistry> get_registry(ConfigManager& config, bool migrate = false);

}  // namespace orvane::agent
