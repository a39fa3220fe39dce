#include "core/session.h"

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/plaintext_sweep.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane {

namespace {

// The token, when the credential store refused it: this run only.
std::mutex g_memory_mu;
std::string g_memory_token;

std::string memory_token() {
    std::lock_guard lock(g_memory_mu);
    return g_memory_token;
}

void set_memory_token(std::string t) {
    std::lock_guard lock(g_memory_mu);
    g_memory_token = std::move(t);
}

const std::string kLabel(kSessionTokenLabel);

std::string fallback_key() { return std::string(settings::session_token_fallback.key()); }

void forget_poisoned_token(const std::string& intended) {
    forget_a_poisoned_entry(kSessionTokenUser, intended, kSessionTokenLabel, kSessionService);
}

// Writes the token; `stored` runs when the store took it, `refused` when
// not (at once, or later on the credential worker).  The token stays held
// in memory until the store has it.
void put_token(const std::string& token, std::function<void()> stored, std::function<void()> refused) {
    cred_write(kSessionTokenUser, token, kSessionTokenLabel, kSessionService,
               [token, stored = std::move(stored), refused = std::move(refused)](bool ok) {
                   if (ok) {
                       // A newer token given meanwhile is the one still held.
                       {
                           std::lock_guard lock(g_memory_mu);
                           if (g_memory_token == token) g_memory_token.clear();
                       }
                       if (stored) stored();
                       return;
                   }
                   warn_kept_in_memory_once(CredentialKind::SessionToken);
                   if (refused) refused();
                   // Reading consults the store first: a foreign token there would win.
                   forget_poisoned_token(token);
               });
}

std::string fallback_of(const ConfigManager& config) {
    try {
        return trim(settings::session_token_fallback.get(config));
    } catch (...) {
        log_caught("session: fallback_of");
        return {};
    }
}

// The fallback key is removed (not emptied) when it is not in use.
void drop_session_fallback(ConfigManager& config) {
    try {
        if (!settings::session_token_fallback.is_stored(config)) return;
        config.update([](json& tree) { settings::session_token_fallback.erase_in(tree); });
        sweep_config_copies(config.path(), fallback_key(), kLabel);
        return;
    } catch (const std::exception& e) {
        log::warningf("could not remove the config session fallback: %s", e.what());
    } catch (...) {
        log::warningf("could not remove the config session fallback: %s", caught_kind());
    }
    try {
        settings::session_token_fallback.set(config, "");
        sweep_config_copies(config.path(), fallback_key(), kLabel);
    } catch (const std::exception& e) {
        log::warningf("could not clear the config session fallback: %s", e.what());
    } catch (...) {
        log::warningf("could not clear the config session fallback: %s", caught_kind());
    }
}

// A signed-out run reads the session at every look at the app in front: a
// store that keeps failing the same way is said once, and again when the
// failure changes or after a read that did not fail.
void say_read_failure(const CredRead& read) {
    static std::mutex mu;
    static std::optional<std::string> said;
    std::lock_guard lock(mu);
    // Not answered yet is not a failure of the store.
    if (read.waiting) return;
    if (!read.failed()) {
        said.reset();
        return;
    }
    if (said == read.error) return;
    said = read.error;
    log::infof("session token: reading the credential store failed: %s", read.error);
}

}  // namespace

bool save_session(ConfigManager& config, const std::string& email, const std::string& token) {
    try {
        settings::account_email.set(config, trim(email));
    } catch (const std::exception& e) {
        log::infof("save_session: config email write failed: %s", e.what());
    }
    const std::string t = trim(token);
    if (t.empty()) {
        // Nothing to keep: answering true would report a sign-in that was not saved.
        log::info("save_session: no session token given, nothing stored");
        return false;
    }
    set_memory_token(t);
    note_secret_not_kept(config, kSessionTokenUser);
    put_token(t, [self = config.handle()] { self.run([](ConfigManager& c) { note_secret_kept(c, kSessionTokenUser); }); },
              {});
    drop_session_fallback(config);
    return true;
}

std::optional<std::pair<std::string, std::string>> load_session(ConfigManager& config) {
    std::string email;
    try {
        email = trim(settings::account_email.get(config));
    } catch (...) {
        log_caught("session: load_session");
        email.clear();
    }

    const CredRead read = cred_read(kSessionTokenUser, kSessionService);
    say_read_failure(read);
    std::string stored;
    if (read.ok()) stored = trim(read.value);

    const std::string memory = memory_token();
    if (!memory.empty() && stored.empty()) return std::make_pair(email, memory);

    const std::string fallback = fallback_of(config);
    if (!stored.empty()) {
        if (!fallback.empty()) {
            log::info(
                "session token: dropping the unused plaintext copy in config.json, the credential store "
                "has one");
            drop_session_fallback(config);
        }
        return std::make_pair(email, stored);
    }
    if (fallback.empty()) return std::nullopt;

    // Only a plain-text copy.  When the store could not be read, what it
    // holds is unknown: the copy stays rather than risk replacing a token.
    if (read.failed()) return std::make_pair(email, fallback);
    // A move already asked for waits for its answer.
    if (cred_writing(kSessionTokenUser, kSessionService)) return std::make_pair(email, fallback);
    put_token(
        fallback,
        [self = config.handle()] {
            self.run([](ConfigManager& c) { drop_session_fallback(c); });
            log::info("session token migrated out of config.json into the credential store");
        },
        {});
    return std::make_pair(email, fallback);
}

void clear_session(ConfigManager& config) {
    try {
        settings::account_email.set(config, "");
    } catch (...) {
        log_caught("session: clear_session");
    }
    set_memory_token({});
    drop_session_fallback(config);
    note_secret_kept(config, kSessionTokenUser);
    const os::CredResult del = cred_delete(kSessionTokenUser, kSessionService);
    if (del.status == os::CredStatus::Failed || del.status == os::CredStatus::Unavailable)
        log::infof("clear_session: could not delete the stored session token: %s", del.error);
}

void forget_session_memory() { set_memory_token({}); }

}  // namespace orvane
