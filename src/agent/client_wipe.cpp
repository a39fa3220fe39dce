#include "agent/client_wipe.h"

#include <set>

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "oslayer/os.h"

namespace orvane::agent {

const std::vector<std::vector<std::string>>& local_client_secret_keys() {
    static const std::vector<std::vector<std::string>> keys{
        {std::string(settings::local_client_tokens.key())},
        {std::string(settings::mcp_token.section()), std::string(settings::mcp_token.key())},
    };
    return keys;
}

int wipe_local_client_credentials(ConfigManager& config) {
    std::set<std::string> users;
    try {
        const json list = settings::local_clients.get(config);
        for (const json& entry : list)
                if (entry.is_object() && entry.contains("id") && entry["id"].is_string()) {
                    const std::string id = trim(entry["id"].get<std::string>());
                    if (!id.empty()) users.insert(credential_user(id));
                }
        const json map = fallback_tokens(config);
        for (auto it = map.begin(); it != map.end(); ++it) users.insert(credential_user(it.key()));
    } catch (...) {
        // The prefix pass below still finds the entries.
        log_caught("local client wipe: reading the registered clients");
    }
    try {
        if (os::CredentialStore* store = os::platform().credentials)
            if (auto all = store->users(std::string(kVardenneService)))
                for (const std::string& user : *all)
                    if (user.rfind(LOCAL_CLIENT_USER_PREFIX, 0) == 0) users.insert(user);
    } catch (...) {
        log_caught("local client wipe: listing the credential store");
    }
    int deleted = 0;
    for (const std::string& user : users)
        if (cred_delete(user).ok()) ++deleted;
    drop_tokens_held_for_this_run();
    log::infof("local client credentials wiped: %d", deleted);
    return deleted;
}

}  // namespace orvane::agent
